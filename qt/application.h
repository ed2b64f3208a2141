#pragma once

// The Qt application's settings that Numora needs: what must be set, and checked, before
// QApplication exists (before_application: it ends the program where there is no display) and
// after (configure_application). Neither concerns the form.

void before_application();
void configure_application();

#include <QApplication>

// The program's application object: the keys the player types are handed to a listening screen
// reader before anything else sees them (atspi.h).
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};
