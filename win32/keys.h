#pragma once

// The keyboard, between Windows and the form. Two jobs:
//
// - Typed characters. WM_CHAR delivers the text that a key produces on the player's layout in
//   UTF-16 units; a character beyond the Basic Multilingual Plane comes as two. TypedCharacters
//   joins the units into the character typed, which rt::key_ascii turns into the KeyAscii code
//   of the KeyPress event, the same on every front-end.
// - Navigation keys, which the window takes out of the message loop before any control sees
//   them, because the presentation layer decides where they lead (present/navigation.h): Tab
//   and Shift+Tab walk the form's tab order, Enter and Space press the focused button, and the
//   arrow keys move among option buttons.
//   The dialog manager (IsDialogMessage) is not used at all: its own tab order and its
//   automatic option buttons would decide what only the form may decide.

#include <windows.h>

#include <cstdint>
#include <optional>

#include "present/navigation.h"

// One character as the player typed it: the code point and the UTF-16 units it came in.
struct TypedCharacter {
    char32_t character { 0 };
    wchar_t units[2] {};
    int count { 0 };

    // The KeyAscii code that the character gives a KeyPress event.
    std::int16_t key_ascii() const;
};

class TypedCharacters {
public:
    // Takes one UTF-16 unit; gives the character when it is complete, nothing while the first
    // half of a surrogate pair waits for the second. A first half that no second half follows
    // is dropped; a lone second half stands for itself (key_ascii gives it a code above 127,
    // which no digit filter takes).
    std::optional<TypedCharacter> take(wchar_t unit);

private:
    wchar_t m_high { 0 };
};

// A key message as the presentation layer's navigation key: which key (nothing for a key that
// is none of them), whether it is the release, and whether it is an autorepeat. What the key
// does is present::move_of's to say.
struct KeyMessage {
    std::optional<present::Key> key;
    bool up { false };
    bool repeat { false };
};
KeyMessage key_message(const MSG& msg);
