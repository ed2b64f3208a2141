#include "keys.h"

#include "runtime/keys.h"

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

// The code points of UTF-8 text; a malformed byte stands for itself.
std::vector<char32_t> code_points(std::string_view text)
{
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (length == 1 || i + length > text.size()) {
            points.push_back(lead);
            ++i;
            continue;
        }
        char32_t point = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        points.push_back(point);
        i += length;
    }
    return points;
}

} // namespace

std::optional<present::Key> navigation_key(std::string_view key, int modifiers)
{
    if (modifiers & (modifier::ctrl | modifier::alt | modifier::meta))
        return std::nullopt;
    if (key == "Tab")
        return modifiers & modifier::shift ? present::Key::BackTab : present::Key::Tab;
    if (modifiers & modifier::shift)
        return std::nullopt;
    if (key == "Enter")
        return present::Key::Enter;
    if (key == "ArrowUp")
        return present::Key::Up;
    if (key == "ArrowDown")
        return present::Key::Down;
    if (key == "ArrowLeft")
        return present::Key::Left;
    if (key == "ArrowRight")
        return present::Key::Right;
    return std::nullopt;
}

std::vector<std::int16_t> typed_key_ascii(std::string_view key, int modifiers)
{
    if (key == "Enter")
        return { rt::key_ascii(U'\r') };
    if (key == "Backspace")
        return { rt::key_ascii(U'\b') };
    if (key == "Escape")
        return { rt::key_ascii(U'\x1b') };
    // AltGr comes as Ctrl and Alt together on Windows; the character it types is the key.
    const bool altgraph = (modifiers & modifier::altgraph) != 0;
    if ((modifiers & modifier::ctrl) && !altgraph) {
        if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z')))
            return { static_cast<std::int16_t>((key[0] | 0x20) - 'a' + 1) };
        return {};
    }
    // Alt and the Command key with a character are the browser's shortcuts; they type nothing.
    if (((modifiers & modifier::alt) && !altgraph) || (modifiers & modifier::meta))
        return {};
    if (key.empty() || is_key_name(key))
        return {};
    std::vector<std::int16_t> codes;
    for (char32_t typed : code_points(key))
        codes.push_back(rt::key_ascii(typed));
    return codes;
}
