// Windows's keys through the Win32 front-end's key table and the key path, under Wine: the table
// of keys that every front-end answers alike (tests/conformance/keys.h), each made into the
// messages that Windows delivers for it on a US layout (WM_KEYDOWN, or WM_SYSKEYDOWN with Alt,
// then the WM_CHAR units that TranslateMessage makes of it) and handled as the window handles
// them: the key message through present::navigate, each character through present::type.
// Prints one line per case and ends with "N passed, M failed".

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "conformance/keys.h"
#include "keys.h"

namespace {

using conformance::Keycap;
using conformance::Press;
namespace modifier = present::modifier;

int passed = 0, failed = 0;

void expect(bool ok, const std::string& what)
{
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", what.c_str());
    ++(ok ? passed : failed);
}

WPARAM virtual_key(const Press& press)
{
    switch (press.keycap) {
    case Keycap::Tab: return VK_TAB;
    case Keycap::Enter: return VK_RETURN;
    case Keycap::Space: return VK_SPACE;
    case Keycap::Up: return VK_UP;
    case Keycap::Down: return VK_DOWN;
    case Keycap::Left: return VK_LEFT;
    case Keycap::Right: return VK_RIGHT;
    case Keycap::Backspace: return VK_BACK;
    case Keycap::Escape: return VK_ESCAPE;
    case Keycap::Delete: return VK_DELETE;
    case Keycap::Home: return VK_HOME;
    case Keycap::Insert: return VK_INSERT;
    case Keycap::F5: return VK_F5;
    case Keycap::Char: break;
    }
    if (const char letter = conformance::letter_of(press))
        return static_cast<WPARAM>(letter - 'a' + 'A');
    if (press.ch >= '0' && press.ch <= '9')
        return press.ch;
    return VK_OEM_7; // a key of the layout's own characters
}

// The UTF-16 units of the WM_CHAR messages that TranslateMessage makes of the key.
std::wstring characters(const Press& press)
{
    const bool ctrl = press.modifiers & modifier::ctrl, alt = press.modifiers & modifier::alt;
    if ((alt && !ctrl) || (press.modifiers & modifier::meta))
        return {}; // WM_SYSCHAR, which no text box handles, or none
    switch (press.keycap) {
    case Keycap::Tab: return L"\t";
    case Keycap::Enter: return ctrl ? L"\n" : L"\r";
    case Keycap::Space: return L" ";
    case Keycap::Backspace: return ctrl ? L"\x7f" : L"\b";
    case Keycap::Escape: return L"\x1b";
    case Keycap::Char: break;
    default: return {};
    }
    if (ctrl && !alt) {
        const char letter = conformance::letter_of(press);
        return letter ? std::wstring(1, static_cast<wchar_t>(letter - 'a' + 1)) : std::wstring();
    }
    if (press.ch >= 0x10000)
        return { static_cast<wchar_t>(0xD800 + ((press.ch - 0x10000) >> 10)), static_cast<wchar_t>(0xDC00 + ((press.ch - 0x10000) & 0x3FF)) };
    return std::wstring(1, static_cast<wchar_t>(press.ch));
}

present::KeyAnswer translate(rt::Form& form, rt::TextBox* box, const Press& press, rt::Millis now)
{
    // held_modifiers() as Windows reports the keys held: Ctrl and Alt together are AltGr.
    int held = press.modifiers & ~modifier::altgraph;
    if ((held & modifier::ctrl) && (held & modifier::alt))
        held |= modifier::altgraph;
    const bool sys = (held & modifier::alt) && !(held & modifier::ctrl);
    const LPARAM lParam = press.repeat ? LPARAM { 1 } << 30 : 0;
    const MSG down { nullptr, static_cast<UINT>(sys ? WM_SYSKEYDOWN : WM_KEYDOWN), virtual_key(press), lParam, 0, {} };
    const present::KeyInput key = key_input(down, held);
    present::KeyAnswer answer = present::navigate(form, key, now);
    if (answer.action == present::KeyAnswer::Action::Handled || !box)
        return answer;
    Keyboard keyboard;
    keyboard.pressed(key);
    for (wchar_t unit : characters(press))
        if (const auto typed = keyboard.typed(unit, lParam, held))
            answer = present::type(form, *box, *typed, now);
    return answer;
}

} // namespace

int main()
{
    for (const conformance::Result& r : conformance::run(translate))
        expect(r.ok, std::string(r.of->what) + (r.ok ? "" : ": " + r.got));
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
