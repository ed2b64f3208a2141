// The page's keys through the browser's key table and the key path, in the WebAssembly build
// itself (run with node): the table of keys that every front-end answers alike
// (tests/conformance/keys.h), each made into the KeyboardEvent.key and modifiers that the
// browser hands over, and the names that only the browser gives. Prints one line per case and
// ends with "N passed, M failed".

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "conformance/keys.h"
#include "present/utf8.h"
#include "web/keys.h"

namespace {

int passed = 0, failed = 0;

void expect(bool ok, const std::string& what)
{
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", what.c_str());
    ++(ok ? passed : failed);
}

// KeyboardEvent.key for a key of the table: its name, or the character it types.
std::string key_of(const conformance::Press& press)
{
    using conformance::Keycap;
    switch (press.keycap) {
    case Keycap::Tab: return "Tab";
    case Keycap::Enter: return "Enter";
    case Keycap::Space: return " ";
    case Keycap::Up: return "ArrowUp";
    case Keycap::Down: return "ArrowDown";
    case Keycap::Left: return "ArrowLeft";
    case Keycap::Right: return "ArrowRight";
    case Keycap::Backspace: return "Backspace";
    case Keycap::Escape: return "Escape";
    case Keycap::Delete: return "Delete";
    case Keycap::Home: return "Home";
    case Keycap::Insert: return "Insert";
    case Keycap::F5: return "F5";
    case Keycap::Char: break;
    }
    std::string text;
    present::append_utf8(text, press.ch);
    return text;
}

struct Named {
    const char* what;
    const char* key; // KeyboardEvent.key
    int modifiers;
    std::vector<std::int16_t> codes;
};

} // namespace

int main()
{
    for (const conformance::Result& r : conformance::run(
             [](rt::Form& form, rt::TextBox* box, const conformance::Press& press, rt::Millis now) {
                 return present::key_down(form, box, key_input(key_of(press), press.modifiers, press.repeat), now);
             }))
        expect(r.ok, std::string(r.of->what) + (r.ok ? "" : ": " + r.got));

    using namespace present::modifier;
    const Named named[] = {
        { "a key that types two characters gives both", "\xe0\xa4\x95\xe0\xa5\x8d", 0, { 2325, 2381 } },
        { "a dead key types nothing", "Dead", 0, {} },
        { "a key that an input method takes types nothing", "Process", 0, {} },
        { "a modifier alone types nothing", "Shift", shift, {} },
        { "a key the browser cannot name types nothing", "Unidentified", 0, {} },
    };
    for (const Named& n : named)
        expect(present::typed_codes(key_input(n.key, n.modifiers, false)) == n.codes, n.what);

    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
