#include "messages.h"

#include "display.h"

#include <cstdio>
#include <cstdlib>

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
    // The display went away: one line, and the end, before Qt's own line and exit.
    if (type == QtWarningMsg) {
        if (const QString lost = display_lost(message); !lost.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(lost));
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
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
