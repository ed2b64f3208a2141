// Numora on Win32: the form is made and started first, then shown in a native window that
// feeds it the player's actions until the program ends. The test build (NumoraSeeded.exe) lets
// NUMORA_SEED fix the digits of the sheets (tests/support/seed.h); Numora.exe reads no variable
// of its own.

#include <windows.h>

#include "app/form1.h"
#include "window.h"

#ifdef NUMORA_SEEDED
#include <cstdio>

#include "tests/support/seed.h"
#endif

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command)
{
    Window window(instance);
    Form1 form(window);
#ifdef NUMORA_SEEDED
    if (const auto error = seeded::from_environment(form)) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 2;
    }
#endif
    form.start();
    window.show(form, show_command);
    return window.run();
}
