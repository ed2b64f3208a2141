#include "display.h"

#include "messages.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler previous = nullptr;
std::vector<HeldMessage>* held = nullptr;

QString environment(const char* name, const char* otherwise)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromLatin1(otherwise) : value;
}

// The one line for the player. Qt names the platform plugin that it tried in a message of its
// own ("Could not load the Qt platform plugin "xcb" in "" even though it was found."); the
// display is the one that plugin opens.
QString explanation()
{
    static const QRegularExpression named(QStringLiteral("Could not (load|find) the Qt platform plugin \"([^\"]*)\""));
    QString plugin = QStringLiteral("xcb");
    bool missing = false;
    for (const HeldMessage& message : *held) {
        if (const auto match = named.match(message.text); match.hasMatch()) {
            plugin = match.captured(2);
            missing = match.captured(1) == QLatin1String("find");
        }
    }
    QString line = QStringLiteral("numora: a graphical session is needed, but ");
    if (missing)
        return line + QStringLiteral("Qt's platform plugin \"%1\" is not installed").arg(plugin);
    if (plugin.startsWith(QLatin1String("wayland")))
        return line + QStringLiteral("the Wayland display \"%1\" could not be opened")
                          .arg(environment("WAYLAND_DISPLAY", "wayland-0"));
    if (plugin != QLatin1String("xcb"))
        return line + QStringLiteral("the platform \"%1\" could not be opened").arg(plugin);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return line + QStringLiteral("no X display is set (DISPLAY is empty)");
    return line + QStringLiteral("the X display \"%1\" could not be opened").arg(qEnvironmentVariable("DISPLAY"));
}

// Once the display is open: a thread that cannot start still ends the program in one line.
void after_display(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    end_if_no_thread(text);
    if (unmeant_message(type, text))
        return;
    previous(type, context, text);
}

// Hands the held messages on, in order, and gives the message handling back.
void release()
{
    if (!held)
        return;
    qInstallMessageHandler(after_display);
    for (const HeldMessage& message : *held)
        after_display(message.type, QMessageLogContext(nullptr, 0, nullptr, message.category.constData()), message.text);
    delete held;
    held = nullptr;
}

void hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    end_if_no_thread(text);
    if (type != QtFatalMsg) {
        held->push_back({ type, QByteArray(context.category), text });
        return;
    }
    if (text.contains(QLatin1String("no Qt platform plugin could be initialized"))) {
        // Where memory is what ran out, the display was not what failed.
        void* room = std::malloc(16 << 20);
        std::free(room);
        if (!room)
            std::fprintf(stderr, "numora: the program cannot run: too little memory to open the display\n");
        else
            std::fprintf(stderr, "%s\n", qPrintable(explanation()));
        std::fflush(stderr);
        std::_Exit(1);
    }
    // Any other fatal error ends the program as Qt would, after what came before it.
    release();
    previous(type, context, text);
}

} // namespace

void require_display()
{
    held = new std::vector<HeldMessage>;
    previous = qInstallMessageHandler(hold);
    // Qt runs its pre-routines once the application object has its platform: the display is open.
    qAddPreRoutine(release);
}

namespace {

// What the thread that Qt starts now is for, where the program knows it; otherwise, while the
// display is being opened, the thread that reads its events.
const char* starting = nullptr;

// Why no thread could be had: a thread's stack is mapped at its start, so where that much
// memory cannot be mapped now, memory is what ran out; otherwise the limit of threads.
bool memory_is_short()
{
    rlimit stack {};
    std::size_t size = 8 << 20;
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY && stack.rlim_cur > 0)
        size = static_cast<std::size_t>(stack.rlim_cur);
    void* room = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED)
        return true;
    munmap(room, size);
    return false;
}

} // namespace

void starting_thread(const char* purpose) { starting = purpose; }

void end_if_no_thread(const QString& message)
{
    // Qt's own threads (the one that reads the display's events among them) could not start,
    // for want of memory or of threads: the window would never answer.
    // Qt says "QThread::start: Thread creation error (Resource temporarily unavailable)".
    static const QLatin1String prefix("QThread::start: Thread creation error");
    // Qt's images (the window's own backing store among them) and the picture decoders report
    // memory that they could not have; the window would then paint nothing, or fail worse.
    if (message.startsWith(QLatin1String("QImage: out of memory"))
        || message.startsWith(QLatin1String("QWidget::paintEngine: Should no longer be called"))
        || message.startsWith(QLatin1String("QPainter::begin: Paint device returned engine == 0"))
        || message.contains(QLatin1String("insufficient memory")) || message.contains(QLatin1String("Out of memory"))) {
        std::fprintf(stderr, "numora: the program cannot go on: out of memory\n");
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (!message.startsWith(prefix))
        return;
    QString why = message.mid(prefix.size()).trimmed();
    if (why.startsWith(QLatin1Char('(')) && why.endsWith(QLatin1Char(')')))
        why = why.mid(1, why.size() - 2);
    else if (why.startsWith(QLatin1Char(':')))
        why = why.mid(1).trimmed();
    const char* purpose = starting ? starting : held ? "to read the display's events" : "for Qt";
    if (memory_is_short())
        std::fprintf(stderr, "numora: the program cannot run: too little memory to start a thread %s (%s)\n", purpose,
            qPrintable(why));
    else
        std::fprintf(stderr, "numora: the program cannot run: no more threads may be started (ulimit -u), and it needs one %s (%s)\n",
            purpose, qPrintable(why));
    std::fflush(stderr);
    std::_Exit(1);
}

QString display_lost(const QString& message)
{
    const QString line = QStringLiteral("numora: the connection to the %1 display \"%2\" was lost");
    if (message.startsWith(QLatin1String("The X11 connection broke")))
        return line.arg(QStringLiteral("X"), qEnvironmentVariable("DISPLAY"));
    if (message.startsWith(QLatin1String("The Wayland connection broke"))
        || message.startsWith(QLatin1String("The Wayland connection experienced a fatal error")))
        return line.arg(QStringLiteral("Wayland"), environment("WAYLAND_DISPLAY", "wayland-0"));
    return {};
}
