#include "application.h"

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include <QApplication>
#include <QDBusConnection>
#include <QPixmapCache>
#include <QStyleHints>

#include "a11ybus.h"
#include "atspi.h"
#include "display.h"
#include "messages.h"

namespace {

// What no part of the program catches ends it with one line rather than an abort: memory that
// ran out (an allocation of Qt's, or one of the core's outside an edit), or anything else.
[[noreturn]] void end_on_uncaught()
{
    const char* why = "an unexpected error";
    std::string detail;
    try {
        if (const std::exception_ptr error = std::current_exception())
            std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        why = "out of memory";
    } catch (const std::exception& error) {
        detail = error.what();
    } catch (...) {
    }
    std::fprintf(stderr, "numora: the program ends: %s%s%s\n", why, detail.empty() ? "" : ": ", detail.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// The display, the buses, the sound server and the event loop's wake-ups each take a file
// descriptor; a dozen are open once the window is up. Where the limit (ulimit -n) leaves too few,
// one line says so, rather than a library's trap at start-up.
void require_files()
{
    constexpr rlim_t needed = 16;
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= needed)
        return;
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= needed) {
        limit.rlim_cur = needed;
        if (setrlimit(RLIMIT_NOFILE, &limit) == 0)
            return;
    }
    std::fprintf(stderr, "numora: the program cannot run: it may have only %llu files open at once (ulimit -n), and needs %llu\n",
        static_cast<unsigned long long>(limit.rlim_cur), static_cast<unsigned long long>(needed));
    std::fflush(stderr);
    std::_Exit(1);
}

// Qt's threads (the buses', the sound's), its libraries and the window take some 150 MiB of
// address space at start-up. Under a tighter limit (ulimit -v) a library fails somewhere
// along the way: one that cannot start its bus thread crashes inside Qt, another one reads
// the failure as a display it cannot open. One line names the cause instead.
void require_address_space()
{
    constexpr rlim_t needed = 150 * 1024 * 1024;
    rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed)
        return;
    std::fprintf(stderr, "numora: the program cannot run: too little memory: its address space is limited to %llu MiB (ulimit -v), and it needs %llu\n",
        static_cast<unsigned long long>(limit.rlim_cur >> 20), static_cast<unsigned long long>(needed >> 20));
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

void before_application()
{
    require_files();
    require_address_space();
    // The sound library's own diagnostics (a runtime directory it cannot use, say) go to the
    // system log rather than to the player's terminal, unless the user asked for them.
    if (qEnvironmentVariableIsEmpty("PULSE_LOG") && qEnvironmentVariableIsEmpty("PULSE_LOG_SYSLOG")
        && qEnvironmentVariableIsEmpty("PULSE_LOG_JOURNAL") && qEnvironmentVariableIsEmpty("PULSE_LOG_FILE"))
        qputenv("PULSE_LOG_SYSLOG", "1");
    std::set_terminate(end_on_uncaught);
    // Each thread that allocates would get an arena of its own, 64 MiB of address space each;
    // the work is the UI thread's, and under a limit of the address space (ulimit -v) that room
    // is what a long paste needs.
    mallopt(M_ARENA_MAX, 2);
    // Qt's shared-memory images make every repaint wait for the X server, waking the program
    // twice more for each tick of the clock; the window is small enough to send as it is.
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    require_display();
    // The accessibility bus is looked for while Qt starts, and joined whenever there is one that
    // answers, as GTK programs do (Qt 6.4 would ask whether a screen reader runs only when the
    // bus appears, so that a screen reader started later never found the program); with nobody
    // listening, the bridge sends nothing. Its thread reads the environment (the bus's address,
    // the display's, the session bus's, inside the libraries too), so it starts once the
    // environment is set: a change of it while the thread reads moves the environment away
    // under it.
    a11ybus::start_check();
}

void configure_application()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("org.numora.Numora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(NUMORA_VERSION));
    quiet_environment_messages();
    // An idle window wakes for nothing: no blinking caret, and no pixmap cache whose ageing
    // timer fires half a minute after start-up.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    QPixmapCache::setCacheLimit(0);
    // Qt starts the thread of its D-Bus connections at their first use, and its accessibility
    // bridge then waits on the UI thread for each connection that thread makes: without it the
    // window would never be drawn, whether a screen reader listens or not. It is started here,
    // before the bridge, so that a thread that cannot be had is named in the program's one line.
    starting_thread("for the connections to the accessibility bus, which Qt's accessibility bridge waits for");
    QDBusConnection::disconnectFromBus(QStringLiteral("numora-unused"));
    starting_thread(nullptr);
    a11ybus::settle();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    return atspi::hand_over_key(receiver, event) || QApplication::notify(receiver, event);
}
