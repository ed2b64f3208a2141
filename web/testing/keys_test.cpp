// The page's keys as the core takes them, in the WebAssembly build itself (run with node): the
// KeyAscii codes that each key gives, the same as on the desktop, and the navigation keys.
// Prints one line per case and ends with "N passed, M failed".

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "web/keys.h"

namespace {

int passed = 0, failed = 0;

void expect(bool ok, const char* what)
{
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", what);
    ++(ok ? passed : failed);
}

struct Typed {
    const char* what;
    const char* key; // KeyboardEvent.key
    int modifiers;
    std::vector<std::int16_t> codes;
};

struct Navigation {
    const char* what;
    const char* key;
    int modifiers;
    std::optional<present::Key> key_of;
};

} // namespace

int main()
{
    using namespace modifier;
    const Typed typed[] = {
        { "a digit of the main keys or the keypad types its digit", "7", 0, { 55 } },
        { "a digit typed with Shift on a layout that puts digits there", "5", shift, { 53 } },
        { "Enter and the keypad's Enter give 13", "Enter", 0, { 13 } },
        { "Backspace gives 8", "Backspace", 0, { 8 } },
        { "Escape gives 27", "Escape", 0, { 27 } },
        { "Ctrl+V gives 22, as the clipboard key", "v", ctrl, { 22 } },
        { "Ctrl+Shift+V gives 22 too", "V", ctrl | shift, { 22 } },
        { "Ctrl with a digit types nothing", "5", ctrl, {} },
        { "AltGr (Ctrl and Alt on Windows) types its character", "@", ctrl | alt | altgraph, { 64 } },
        { "Alt with a letter is the browser's shortcut", "x", alt, {} },
        { "the Command key with a letter is the browser's shortcut", "v", meta, {} },
        { "a letter types its code", "x", 0, { 120 } },
        { "a space types 32", " ", 0, { 32 } },
        { "a character beyond ASCII keeps its code point", "\xc3\xa9", 0, { 233 } },
        { "a character beyond 32767 gives 32767", "\xf0\x9f\x98\x80", 0, { 32767 } },
        { "a key that types two characters gives both", "\xe0\xa4\x95\xe0\xa5\x8d", 0, { 2325, 2381 } },
        { "Delete types nothing", "Delete", 0, {} },
        { "an arrow types nothing", "ArrowLeft", 0, {} },
        { "a function key types nothing", "F5", 0, {} },
        { "a dead key types nothing", "Dead", 0, {} },
        { "a key that an input method takes types nothing", "Process", 0, {} },
        { "a modifier alone types nothing", "Shift", shift, {} },
    };
    for (const Typed& t : typed)
        expect(typed_key_ascii(t.key, t.modifiers) == t.codes, t.what);

    const Navigation navigation[] = {
        { "Tab", "Tab", 0, present::Key::Tab },
        { "Shift+Tab", "Tab", shift, present::Key::BackTab },
        { "Ctrl+Tab is the browser's", "Tab", ctrl, std::nullopt },
        { "Enter", "Enter", 0, present::Key::Enter },
        { "Shift+Enter is no navigation key", "Enter", shift, std::nullopt },
        { "Down", "ArrowDown", 0, present::Key::Down },
        { "Left", "ArrowLeft", 0, present::Key::Left },
        { "Space is left to the native buttons", " ", 0, std::nullopt },
        { "a digit is none", "1", 0, std::nullopt },
    };
    for (const Navigation& n : navigation)
        expect(navigation_key(n.key, n.modifiers) == n.key_of, n.what);

    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
