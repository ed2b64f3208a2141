#pragma once

// Qt's key events as the presentation layer's key path takes them (present/input.h): which key,
// the text that it types on the player's layout (so a digit typed on any layout or on the keypad
// is a digit), the modifiers and whether it repeats. What the key does is the layer's to say.

#include "present/input.h"

class QKeyEvent;

present::KeyInput key_input(const QKeyEvent& event);
