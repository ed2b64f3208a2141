#pragma once

// The browser's keys as the presentation layer's key path takes them (present/input.h). The
// page hands over each key as the browser names it (KeyboardEvent.key: the character that the
// key types on the player's layout, or the name of a key that types none, such as ArrowUp, F5,
// Dead or Process) with the modifiers held, packed as present::modifier's bits, and whether it
// repeats. What the key does is the layer's to say.

#include <string_view>

#include "present/input.h"

present::KeyInput key_input(std::string_view key, int modifiers, bool repeat);
