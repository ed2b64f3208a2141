// Numora: a drill in mental addition. The window and its logic are the core (Form1); this is
// the Qt front-end that shows it.

#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QPixmapCache>
#include <QStyleHints>

#include "app/form1.h"
#include "display.h"
#include "messages.h"
#include "window.h"

int main(int argc, char* argv[])
{
    // Qt's shared-memory images make every repaint wait for the X server, waking the program
    // twice more for each tick of the clock; the window is small enough to send as it is.
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    require_display();
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.numora.Numora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(NUMORA_VERSION));
    quiet_environment_messages();
    // An idle window wakes for nothing: no blinking caret, and no pixmap cache whose ageing
    // timer fires half a minute after start-up.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    QPixmapCache::setCacheLimit(0);
    Window window;
    Form1 form(window);
    // NUMORA_SEED=<number> fixes the digits of the sheets (the window tests use it); without it
    // every launch draws fresh ones.
    if (const char* seed = std::getenv("NUMORA_SEED"))
        form.set_random(std::make_unique<rt::SeededRandom>(std::strtoull(seed, nullptr, 10)));
    form.start();
    window.open(form);
    return app.exec();
}
