#pragma once

// The key code that a typed character gives a KeyPress event, for every front-end alike. A
// front-end takes the character from the text that the key produces on the player's layout
// (so that a digit typed on any layout or on the keypad is a digit), and calls this with it.

#include <cstdint>

namespace rt {

// The code of Enter, which checks an answer.
constexpr std::int16_t key_enter = 13;

// Enter and keypad Enter give 13, Backspace 8, Escape 27, Ctrl with a letter 1 to 26: the
// control characters that those keys type. A character beyond ASCII keeps its code point (up
// to 32767, where every larger one stops), always 128 or more, so that no filter that admits
// only digits and control codes can mistake it for one.
constexpr std::int16_t key_ascii(char32_t typed)
{
    if (typed > 0x7FFF)
        return 0x7FFF;
    return static_cast<std::int16_t>(typed);
}

} // namespace rt
