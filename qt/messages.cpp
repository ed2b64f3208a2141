#include "messages.h"

#include <QLoggingCategory>
#include <QString>

namespace {

QtMessageHandler previous = nullptr;

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Printed once per font when pasted text is in a script that an installed font has no
    // shaping tables for; the text is drawn all the same, by a fallback font.
    if (type == QtWarningMsg && message.contains(QLatin1String("OpenType support missing for")))
        return;
    // Qt's accessibility bridge hands every key to the screen reader first and waits a moment
    // for its answer; a screen reader busy speaking answers late, the key goes on to the window
    // all the same, and the bridge reports the missing answer ("NoReply") here, and the late
    // one when it comes.
    if (type == QtWarningMsg
        && (message.startsWith(QLatin1String("QSpiApplication::keyEventError"))
            || message.startsWith(QLatin1String("QSpiApplication::notifyKeyboardListenerCallback with no queued key"))))
        return;
    previous(type, context, message);
}

} // namespace

void quiet_environment_messages()
{
    // When another client takes the clipboard between a key and its copy, Qt cannot own the
    // selection; the copy is lost, as it would be on any desktop, and the warning says nothing
    // more.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.clipboard.warning=false"));
    previous = qInstallMessageHandler(handle);
}
