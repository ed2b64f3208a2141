#include "keys.h"

#include "runtime/keys.h"

namespace {

bool is_high_surrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Bit 30 of a key message's lParam: the key was already down, so this is an autorepeat.
bool is_repeat(LPARAM lParam) { return (lParam & (LPARAM { 1 } << 30)) != 0; }

} // namespace

std::int16_t TypedCharacter::key_ascii() const { return rt::key_ascii(character); }

std::optional<TypedCharacter> TypedCharacters::take(wchar_t unit)
{
    if (is_high_surrogate(unit)) {
        m_high = unit;
        return std::nullopt;
    }
    TypedCharacter typed;
    if (is_low_surrogate(unit) && m_high) {
        typed.character = 0x10000 + ((char32_t { m_high } - 0xD800) << 10) + (char32_t { unit } - 0xDC00);
        typed.units[0] = m_high;
        typed.units[1] = unit;
        typed.count = 2;
    } else {
        typed.character = unit;
        typed.units[0] = unit;
        typed.count = 1;
    }
    m_high = 0;
    return typed;
}

KeyMessage key_message(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP)
        return {};
    KeyMessage key { std::nullopt, msg.message == WM_KEYUP, is_repeat(msg.lParam) };
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (msg.wParam) {
    case VK_TAB:
        key.key = shift ? present::Key::BackTab : present::Key::Tab;
        break;
    case VK_RETURN:
        key.key = present::Key::Enter;
        break;
    case VK_SPACE:
        key.key = present::Key::Space;
        break;
    case VK_UP:
        key.key = present::Key::Up;
        break;
    case VK_DOWN:
        key.key = present::Key::Down;
        break;
    case VK_LEFT:
        key.key = present::Key::Left;
        break;
    case VK_RIGHT:
        key.key = present::Key::Right;
        break;
    default:
        break;
    }
    return key;
}
