#pragma once

// The keyboard, between Windows and the form. Two jobs:
//
// - Typed characters. WM_CHAR delivers the text that a key produces on the player's layout in
//   UTF-16 units; a character beyond the Basic Multilingual Plane comes as two. TypedCharacters
//   joins the units into the character typed, which rt::key_ascii turns into the KeyAscii code
//   of the KeyPress event, the same on every front-end.
// - Navigation keys, which the window takes out of the message loop before any control sees
//   them, because the form decides where they lead: Tab and Shift+Tab walk the form's tab order,
//   Enter and Space press the focused button, and the arrow keys move among option buttons.
//   The dialog manager (IsDialogMessage) is not used at all: its own tab order and its
//   automatic option buttons would decide what only the form may decide.

#include <windows.h>

#include <cstdint>
#include <optional>

#include "runtime/control.h"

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

enum class Navigation {
    None, // not a navigation key: the control gets it
    TabForward,
    TabBackward,
    Press, // Enter or Space on a button
    PreviousOption,
    NextOption,
    Swallow, // the other half (the release) of a key that the form handled
};

// What a key message means with a control of kind `focused` (nothing: no control) holding the
// keyboard focus.
Navigation navigation(const MSG& msg, std::optional<rt::Kind> focused);
