#pragma once

// The one key path of every front-end. A front-end's key table turns its toolkit's key event
// into a `KeyInput` (which key, the text that it types on the player's layout, the modifiers
// held, whether it repeats) and hands it here; this layer hands the form the time and the
// action, and answers what the front-end must do with its event: nothing more (the form took
// it), let its native control apply it as typed, drop it, or put a text in its place.
//
// The rules, decided here once for every front-end:
//
// - Navigation keys (present/navigation.h). Shift and Ctrl leave a navigation key what it is,
//   but Shift turns Tab back: Ctrl+Tab is Tab, Shift+Enter and Ctrl+Enter are Enter, Shift+Up is
//   Up, Ctrl+Right is Right. None of these has a meaning of its own in the window that the form
//   would take from it (Ctrl+Right moves the caret by a word, but in the entry box, where Right
//   is no navigation key either), and a key that the form does not take reaches the native
//   control, which would move among its option buttons or press itself by rules of its own.
//   Alt, the Command (Meta) key and AltGr make a key no navigation key: with them it is the
//   system's or the browser's (Alt+Left is the browser's Back).
// - A repeat (a held key) walks on with Tab and the arrows, and types again, but never presses a
//   button again: a button is pressed once per press, as Space presses the native buttons on
//   every platform, so a held Enter on Start starts one drill, not thirty a second.
// - Space is left to the native buttons, which press on its release as a desktop's buttons do;
//   the click reaches the form all the same.
// - Typed codes (the KeyAscii of the KeyPress event). Enter gives 13, Backspace 8, Escape 27,
//   and Ctrl with a Latin letter 1 to 26 (Ctrl+V is 22): the control characters of those keys,
//   whatever a platform puts into its text for them (Windows gives Ctrl+Enter as 10). Ctrl with
//   any other key types nothing, and so do Alt and the Command key with any key: they are
//   shortcuts. AltGr (Ctrl and Alt together on Windows) types the character of its key. Every
//   other key types the characters of its text, each a code (a character beyond ASCII keeps its
//   code point, rt::key_ascii); control characters in the text are never typed, and Delete,
//   which deletes, types nothing.
// - The KeyPress filter: every code passes it in turn, each as one event. When each comes back
//   as it went in, the key goes on to the native control as typed; otherwise the printable
//   characters of the codes left (no control code) take the key's place, or nothing does.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "present/navigation.h"
#include "runtime/control.h"
#include "runtime/form.h"
#include "runtime/textbox.h"

namespace present {

// The keys that the rules tell apart; every other key is `Other`: a character key (its
// character comes in the text) or one that types nothing (Home, Insert, F5, a modifier alone).
enum class KeyName : std::uint8_t { Other, Tab, Enter, Space, Up, Down, Left, Right, Backspace, Escape, Delete };

// The modifiers held with a key, as bits of KeyInput::modifiers.
namespace modifier {
inline constexpr int shift = 1;
inline constexpr int ctrl = 2;
inline constexpr int alt = 4;
inline constexpr int meta = 8;
inline constexpr int altgraph = 16;
}

// A key pressed, as a front-end's key table hands it over.
struct KeyInput {
    KeyName key { KeyName::Other };
    // The Latin letter of the key ('a' to 'z'), for Ctrl with a letter; 0 for any other key.
    char letter { 0 };
    // What the key types on the player's layout, UTF-8; a platform's control characters in it
    // are ignored.
    std::string text;
    int modifiers { 0 };
    bool repeat { false };
};

// What the front-end does with its key event.
struct KeyAnswer {
    enum class Action : std::uint8_t {
        Native,  // the form did not take the key: the native control applies it as typed
        Discard, // the key's characters were refused: the event goes no further
        Replace, // other characters take the key's place: the native control inserts `text`
        Handled, // the form took the key: the event goes no further
    } action { Action::Native };
    std::string text; // UTF-8, for Replace
    bool operator==(const KeyAnswer&) const = default;
};

// The rules alone: the navigation key that a key is, if any, and the codes that it types.
std::optional<Key> navigation_key(const KeyInput& key);
std::vector<std::int16_t> typed_codes(const KeyInput& key);
// Whether the KeyPress filter's code shows as a character: no control code (C0, DEL, C1).
bool printable(std::int16_t code);

// The key path at `now`. `navigate` runs a navigation key that means something where the form's
// focus is (Handled), else answers Native; `type` runs the codes that the key types into `box`
// through its KeyPress; `key_down` is the two in turn, for a key event that carries its text
// (the text box the key went to: nullptr when none). A front-end whose platform delivers the
// text apart (Windows: WM_KEYDOWN, then WM_CHAR) calls `navigate`, then `type`.
KeyAnswer navigate(rt::Form& form, const KeyInput& key, rt::Millis now);
KeyAnswer type(rt::Form& form, rt::TextBox& box, const KeyInput& key, rt::Millis now);
KeyAnswer key_down(rt::Form& form, rt::TextBox* box, const KeyInput& key, rt::Millis now);

// The platform moved its native focus to `control` by itself (a press on a button, a click into
// the entry box, an assistive tool): the form hears of it as the player giving it the focus.
// True when the native focus must go back to the form's focused control: the form keeps its
// focus elsewhere, or took no input now.
bool focus_moved(rt::Form& form, rt::Control& control, rt::Millis now);

// The front-end's timer fired at `now`: hands the form the time, which raises every tick that
// came due (each with a record that arms the timer again). A timer that fired a little early
// raised nothing, so no record armed it: `arm` says to arm it for `due` (nothing: stop it).
// While the form is busy (a message box's own event loop) no tick runs and the timer is left as
// it is.
struct TimerAnswer {
    bool arm { false };
    std::optional<rt::Millis> due;
};
TimerAnswer timer_fired(rt::Form& form, rt::Millis now);

} // namespace present
