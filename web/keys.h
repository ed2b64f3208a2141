#pragma once

// The keyboard, between the browser and the form. The page hands over each key as the browser
// names it (KeyboardEvent.key: the character that the key types on the player's layout, or the
// name of a key that types none) with the modifiers held; these functions give what the key
// means to the form:
//
// - a navigation key of the presentation layer (present/navigation.h): Tab and Shift+Tab, Enter
//   (the main and the keypad Enter alike), the arrow keys. Space is left to the native buttons,
//   which click on its release as a desktop's buttons do; the click reaches the form all the
//   same.
// - the KeyAscii codes that the key types, the same as on the desktop: the character that the
//   key types (so a digit typed on any layout or on the keypad is a digit), Enter 13, Backspace
//   8, Escape 27, Ctrl with a letter 1 to 26. A key that types no character (an arrow, Home,
//   End, Delete, a function key, a modifier alone, a key that an input method takes) gives
//   no code.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "present/navigation.h"

// The modifiers of a key event, as the page packs them.
namespace modifier {
inline constexpr int shift = 1;
inline constexpr int ctrl = 2;
inline constexpr int alt = 4;
inline constexpr int meta = 8;
inline constexpr int altgraph = 16;
}

std::optional<present::Key> navigation_key(std::string_view key, int modifiers);
std::vector<std::int16_t> typed_key_ascii(std::string_view key, int modifiers);
