#pragma once

// What a key event types, as the key codes that the core's KeyPress takes. The character comes
// from the event's text, which is what the key types on the player's layout, so a digit typed on
// any layout or on the keypad is a digit. On X11 that text carries the control characters of
// Enter (13), Backspace (8), Escape (27) and Ctrl with a letter (1 to 26); where a platform
// leaves them out they are derived from the key. A key that types no character (an arrow, Home,
// End, Delete, a function key, a modifier alone) gives no code at all.

#include <cstdint>
#include <vector>

class QKeyEvent;

std::vector<std::int16_t> typed_key_ascii(const QKeyEvent& event);
