// Numora: a drill in mental addition. The window and its logic are the core (Form1); this is
// the Qt front-end that shows it.

#include <QApplication>

#include "app/form1.h"
#include "application.h"
#include "window.h"

#ifdef NUMORA_SEEDED
#include <cstdio>

#include "tests/support/seed.h"
#endif

int main(int argc, char* argv[])
{
    // Numora takes nothing from its command line: Qt is handed the program's name alone, so
    // that no option of Qt's (-stylesheet, -reverse, -qwindowgeometry, ...) reaches it. Qt's
    // environment variables (platform, scale, theme) work as for every Qt program.
    static char fallback_name[] = "numora";
    char* qt_argv[] = { argc > 0 && argv[0] ? argv[0] : fallback_name, nullptr };
    int qt_argc = 1;
    before_application();
    Application app(qt_argc, qt_argv);
    configure_application();
    Window window;
    Form1 form(window);
#ifdef NUMORA_SEEDED
    if (const auto error = seeded::from_environment(form)) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 2;
    }
#endif
    form.start();
    window.open(form);
    return app.exec();
}
