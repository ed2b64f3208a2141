#include "keys.h"

namespace {

// A key's name (ArrowUp, F5, Shift, Dead, Process, Unidentified) rather than the character it
// types: a word of ASCII letters and digits that starts with a capital.
bool is_key_name(std::string_view key)
{
    if (key.size() < 2 || key[0] < 'A' || key[0] > 'Z')
        return false;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

struct Named {
    std::string_view name;
    present::KeyName key;
};

constexpr Named named[] = {
    { "Tab", present::KeyName::Tab },
    { "Enter", present::KeyName::Enter },
    { "ArrowUp", present::KeyName::Up },
    { "ArrowDown", present::KeyName::Down },
    { "ArrowLeft", present::KeyName::Left },
    { "ArrowRight", present::KeyName::Right },
    { "Backspace", present::KeyName::Backspace },
    { "Escape", present::KeyName::Escape },
    { "Delete", present::KeyName::Delete },
};

} // namespace

present::KeyInput key_input(std::string_view key, int modifiers, bool repeat)
{
    present::KeyInput input;
    input.modifiers = modifiers;
    input.repeat = repeat;
    for (const Named& n : named)
        if (key == n.name) {
            input.key = n.key;
            return input;
        }
    if (is_key_name(key))
        return input;
    if (key == " ")
        input.key = present::KeyName::Space;
    // A character key names the character it types; Ctrl with a letter names the letter.
    if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z')))
        input.letter = static_cast<char>(key[0] | 0x20);
    input.text = key;
    return input;
}
