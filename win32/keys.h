#pragma once

// The keyboard, between Windows and the presentation layer's key path (present/input.h). Windows
// delivers a key in two messages: WM_KEYDOWN names the key (its virtual-key code), and the
// WM_CHAR that TranslateMessage makes of it brings the text that the key types on the player's
// layout, in UTF-16 units (a character beyond the Basic Multilingual Plane comes as two). So:
//
// - key_input() is the table of virtual-key codes: the key path's key, its letter and the
//   modifiers of a key message. The window takes the navigation keys out of the message loop
//   with it, before any control sees them (present::navigate). The dialog manager
//   (IsDialogMessage) is not used at all: its own tab order and its automatic option buttons
//   would decide what only the form may decide.
// - Keyboard pairs each WM_CHAR with the key message that made it, joins a surrogate pair into
//   the character typed, and hands the key with its text to present::type.

#include <windows.h>

#include <optional>

#include "present/input.h"

// The modifiers held as the message being handled was sent (GetKeyState), as present::modifier's
// bits. Ctrl and Alt together are AltGr, as Windows types with them.
int held_modifiers();

// A key message (WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP) as the key path's key, with
// no text: WM_CHAR brings that.
present::KeyInput key_input(const MSG& msg, int modifiers);

class Keyboard {
public:
    // A key went down: the key whose characters the next WM_CHAR brings.
    void pressed(const present::KeyInput& key) { m_key = key; }
    // Takes one WM_CHAR's UTF-16 unit; gives the key with the character it typed when that is
    // complete, nothing while the first half of a surrogate pair waits for the second. A first
    // half that no second half follows is dropped; a lone second half stands for itself. The key
    // message's key goes with the first character that follows it only: a character that comes
    // by itself (from an input method) is a character key's.
    std::optional<present::KeyInput> typed(wchar_t unit, LPARAM lParam, int modifiers);

private:
    present::KeyInput m_key;
    wchar_t m_high { 0 };
};
