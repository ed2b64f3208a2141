#include "keys.h"

#include "runtime/keys.h"

namespace {

bool is_high_surrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool is_button(std::optional<rt::Kind> kind)
{
    return kind == rt::Kind::CommandButton || kind == rt::Kind::OptionButton;
}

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

Navigation navigation(const MSG& msg, std::optional<rt::Kind> focused)
{
    if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP)
        return Navigation::None;
    const bool down = msg.message == WM_KEYDOWN;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (msg.wParam) {
    case VK_TAB:
        if (!down)
            return Navigation::Swallow;
        return shift ? Navigation::TabBackward : Navigation::TabForward;
    case VK_RETURN:
    case VK_SPACE:
        if (!is_button(focused))
            return Navigation::None;
        // Space presses once however long it is held; Enter repeats, as a held Enter does.
        if (!down || (msg.wParam == VK_SPACE && is_repeat(msg.lParam)))
            return Navigation::Swallow;
        return Navigation::Press;
    case VK_UP:
    case VK_LEFT:
    case VK_DOWN:
    case VK_RIGHT:
        if (focused != rt::Kind::OptionButton)
            return Navigation::None;
        if (!down)
            return Navigation::Swallow;
        return msg.wParam == VK_UP || msg.wParam == VK_LEFT ? Navigation::PreviousOption : Navigation::NextOption;
    default:
        return Navigation::None;
    }
}
