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
