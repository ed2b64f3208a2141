// Numora on Win32: the form is made and started first, then shown in a native window that
// feeds it the player's actions until the program ends. The test build (NumoraSeeded.exe) lets
// NUMORA_SEED fix the digits of the sheets (tests/support/seed.h); Numora.exe reads no variable
// of its own.

#include <windows.h>

#include <objbase.h> // CoInitializeEx

#include "app/form1.h"
#include "window.h"

#ifdef NUMORA_SEEDED
#include <cstdio>

#include "tests/support/seed.h"
#endif

namespace {

// Screen readers call the window's accessible objects from their own processes. The window's
// thread is a single-threaded apartment, so that those calls come through its message loop, one
// at a time between the window's own messages, and none after the loop ends: the apartment
// outlives the window and closes after it. The save dialog of the Progress window wants one too.
class Apartment {
public:
    Apartment()
        : m_open(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
    {
    }
    ~Apartment()
    {
        if (m_open)
            CoUninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

private:
    bool m_open;
};

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command)
{
    const Apartment apartment;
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
