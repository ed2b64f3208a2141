// Numora on Win32: the form is made and started first, then shown in a native window that
// feeds it the player's actions until the program ends.
//
// NUMORA_SEED: when the environment holds a decimal number under this name, the form's random
// sequence starts from it, so that a test knows the digits that a drill draws (the Qt front-end
// honours the same variable). Without it, every launch draws fresh digits.

#include <windows.h>

#include <charconv> // std::from_chars
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/form1.h"
#include "runtime/random.h"
#include "text.h"
#include "window.h"

namespace {

std::optional<std::uint64_t> seed_from_environment()
{
    wchar_t buffer[32];
    const DWORD length = GetEnvironmentVariableW(L"NUMORA_SEED", buffer, static_cast<DWORD>(std::size(buffer)));
    if (length == 0 || length >= std::size(buffer))
        return std::nullopt;
    const std::string digits = text::narrow({ buffer, length });
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
    if (error != std::errc {} || end != digits.data() + digits.size())
        return std::nullopt;
    return seed;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command)
{
    Window window(instance);
    Form1 form(window);
    if (const auto seed = seed_from_environment())
        form.set_random(std::make_unique<rt::SeededRandom>(*seed));
    form.start();
    window.show(form, show_command);
    return window.run();
}
