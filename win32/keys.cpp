/*
 * Turns Windows key messages into the key path's KeyInput. key_input translates a virtual-key
 * code, while Keyboard::typed adds the text of a WM_CHAR to the key last given to pressed().
 * Between calls Keyboard holds that key and the first half of an unfinished surrogate pair.
 */
#include "keys.h"

#include <utility> // std::exchange

#include "present/utf8.h"

namespace {

bool is_high_surrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Bit 30 of a key message's lParam: the key was already down, so this is an autorepeat.
bool is_repeat(LPARAM lParam) { return (lParam & (LPARAM { 1 } << 30)) != 0; }

bool down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

} // namespace

int held_modifiers()
{
    namespace modifier = present::modifier;
    const bool ctrl = down(VK_CONTROL), alt = down(VK_MENU);
    // AltGr sets three bits, ctrl, alt and altgraph, so a test for ctrl alone is also true for it.
    return (down(VK_SHIFT) ? modifier::shift : 0) | (ctrl ? modifier::ctrl : 0) | (alt ? modifier::alt : 0)
        | (down(VK_LWIN) || down(VK_RWIN) ? modifier::meta : 0) | (ctrl && alt ? modifier::altgraph : 0);
}

present::KeyInput key_input(const MSG& msg, int modifiers)
{
    using present::KeyName;
    present::KeyInput key;
    key.modifiers = modifiers;
    key.repeat = is_repeat(msg.lParam);
    switch (msg.wParam) {
    case VK_TAB: key.key = KeyName::Tab; break;
    case VK_RETURN: key.key = KeyName::Enter; break; // the keypad's Enter too
    case VK_SPACE: key.key = KeyName::Space; break;
    case VK_UP: key.key = KeyName::Up; break;
    case VK_DOWN: key.key = KeyName::Down; break;
    case VK_LEFT: key.key = KeyName::Left; break;
    case VK_RIGHT: key.key = KeyName::Right; break;
    case VK_BACK: key.key = KeyName::Backspace; break;
    case VK_ESCAPE: key.key = KeyName::Escape; break;
    case VK_DELETE: key.key = KeyName::Delete; break;
    default:
        // Letter keys have the codes of the capitals, and the letter is given in lower case
        // whether Shift is held or not: 'C' gives 'c'. Other codes leave a key with only its
        // modifiers and repeat flag.
        if (msg.wParam >= 'A' && msg.wParam <= 'Z')
            key.letter = static_cast<char>('a' + (msg.wParam - 'A'));
        break;
    }
    return key;
}

std::optional<present::KeyInput> Keyboard::typed(wchar_t unit, LPARAM lParam, int modifiers)
{
    if (is_high_surrogate(unit)) {
        m_high = unit;
        return std::nullopt;
    }
    char32_t character = unit;
    // Each half carries ten bits: D83D and DE00 give 10000 + F400 + 200, which is 1F600 in
    // hexadecimal.
    if (is_low_surrogate(unit) && m_high)
        character = 0x10000 + ((char32_t { m_high } - 0xD800) << 10) + (char32_t { unit } - 0xDC00);
    m_high = 0;
    present::KeyInput key = std::exchange(m_key, {});
    key.modifiers = modifiers;
    key.repeat = is_repeat(lParam);
    key.text.clear();
    present::append_utf8(key.text, character);
    return key;
}
