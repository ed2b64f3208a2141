// Numora: a drill in mental addition. The window and its logic are the core (Form1); this is
// the Qt front-end that shows it.

#include <cstdlib>
#include <memory>

#include <QApplication>

#include "app/form1.h"
#include "application.h"
#include "window.h"

int main(int argc, char* argv[])
{
    before_application();
    QApplication app(argc, argv);
    configure_application();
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
