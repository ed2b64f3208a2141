#include "messages.h"

#include "atspi.h"
#include "display.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <QLoggingCategory>
#include <QString>

namespace {

QtMessageHandler previous = nullptr;

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (unmeant_message(type, message))
        return;
    if (type == QtWarningMsg)
        end_if_no_thread(message);
    // The display went away: one line, and the end, before Qt's own line and exit. Qt may find
    // the broken connection on two threads at once; the first one says it and ends the program,
    // the other waits for that.
    if (type == QtWarningMsg || type == QtFatalMsg) {
        if (const QString lost = display_lost(message); !lost.isEmpty()) {
            static std::atomic<bool> told { false };
            if (told.exchange(true))
                for (;;)
                    std::this_thread::sleep_for(std::chrono::seconds(1));
            std::fprintf(stderr, "%s\n", qPrintable(lost));
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
    previous(type, context, message);
}

} // namespace

bool unmeant_message(QtMsgType type, const QString& message)
{
    if (type != QtWarningMsg)
        return false;
    // Printed once per font when pasted text is in a script that an installed font has no
    // shaping tables for; the text is drawn all the same, by a fallback font.
    if (message.contains(QLatin1String("OpenType support missing for")))
        return true;
    // Qt's accessibility bridge hands every key to the screen reader first and waits a moment
    // for its answer; a screen reader busy speaking answers late, the key goes on to the window
    // all the same, and the bridge reports the missing answer ("NoReply") here, and the late
    // one when it comes.
    if (message.startsWith(QLatin1String("QSpiApplication::keyEventError"))) {
        atspi::a_key_went_unanswered();
        return true;
    }
    if (message.startsWith(QLatin1String("QSpiApplication::notifyKeyboardListenerCallback with no queued key")))
        return true;
    // The session's runtime directory (XDG_RUNTIME_DIR) is unset, or not a private directory:
    // Qt uses one of its own, and Numora keeps nothing there.
    if (message.startsWith(QLatin1String("QStandardPaths: ")))
        return true;
    return false;
}

void quiet_environment_messages()
{
    // When another client takes the clipboard between a key and its copy, Qt cannot own the
    // selection; the copy is lost, as it would be on any desktop, and the warning says nothing
    // more.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.clipboard.warning=false"));
    previous = qInstallMessageHandler(handle);
}
