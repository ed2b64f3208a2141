#include "application.h"

#include <QApplication>
#include <QPixmapCache>
#include <QStyleHints>

#include "display.h"
#include "messages.h"

void before_application()
{
    // Qt's shared-memory images make every repaint wait for the X server, waking the program
    // twice more for each tick of the clock; the window is small enough to send as it is.
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // Qt 6.4 asks whether a screen reader runs only when the accessibility bus appears, never
    // again later: a screen reader started after Numora would never find it. So the program
    // joins the accessibility bus whenever there is one, as GTK programs do; with nobody
    // listening, the bridge sends nothing.
    if (qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    require_display();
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
}
