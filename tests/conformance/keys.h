#pragma once

// One table of keys for every front-end. Each case is a key as the player presses it (which
// key, what it types on a US layout, the modifiers, whether it is held) at a place of the
// window (Start at launch, the option button "Middle", the entry box in a drill). A front-end's
// test turns each case into its toolkit's own key event, as its platform delivers it, and runs
// it through its key table and the key path; the table says what the front-end must then do
// and which events the form must have run, with what each left (its key code, a beep, where
// the focus went). Every front-end gets the same answers from the same table.
//
// Used by tests/window/keys_test.cpp (Qt), win32/testing/keys_test.cpp (Win32, under Wine)
// and web/testing/keys_test.cpp (the browser's, in node).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/form1.h"
#include "fake_host.h"
#include "present/input.h"

namespace conformance {

// A key of the keyboard. `Char` is a character key: `ch` is what it types with the case's
// modifiers (an upper-case letter with Shift), `letter` the Latin letter it bears, if any.
enum class Keycap { Tab, Enter, Space, Up, Down, Left, Right, Backspace, Escape, Delete, Home, Insert, F5, Char };

struct Press {
    Keycap keycap;
    char32_t ch { 0 };
    int modifiers { 0 };
    bool repeat { false };
};

// Where the key is pressed: on Start at launch, on the option button "Middle", in the entry
// box once Start has begun a drill.
enum class Place { Start, Middle, Entry };

struct Case {
    const char* what;
    Place place;
    Press press;
    present::KeyAnswer::Action action;
    std::string text;                 // the replacement, for Replace
    std::vector<std::string> records; // the form's events, each as event_text() gives it
};

// The Latin letter of a character key, lower case; 0 for any other key.
inline char letter_of(const Press& press)
{
    const char32_t c = press.ch | 0x20;
    return press.keycap == Keycap::Char && press.ch < 128 && c >= 'a' && c <= 'z' ? static_cast<char>(c) : 0;
}

using namespace present::modifier;
using Action = present::KeyAnswer::Action;

inline const std::vector<Case>& cases()
{
    static const std::vector<Case> table {
        // Tab walks the tab order from anywhere; Shift turns it back, Ctrl leaves it Tab.
        { "Tab on Start", Place::Start, { Keycap::Tab }, Action::Handled, {}, { "Tab, focus cmdEnd" } },
        { "Shift+Tab on Start", Place::Start, { Keycap::Tab, 0, shift }, Action::Handled, {}, { "Tab, focus Option1(0)" } },
        { "Ctrl+Tab on Start", Place::Start, { Keycap::Tab, 0, ctrl }, Action::Handled, {}, { "Tab, focus cmdEnd" } },
        { "Ctrl+Shift+Tab on Start", Place::Start, { Keycap::Tab, 0, ctrl | shift }, Action::Handled, {}, { "Tab, focus Option1(0)" } },
        { "held Tab walks on", Place::Start, { Keycap::Tab, 0, 0, true }, Action::Handled, {}, { "Tab, focus cmdEnd" } },
        { "Tab in the entry box", Place::Entry, { Keycap::Tab }, Action::Handled, {}, { "Tab, focus Option1(0)" } },
        // The grid hands the focus straight back to the entry box.
        { "Shift+Tab in the entry box", Place::Entry, { Keycap::Tab, 0, shift }, Action::Handled, {}, { "Tab" } },
        // Enter presses the focused button, with Shift or Ctrl too; Alt makes it the system's.
        { "Enter on Start", Place::Start, { Keycap::Enter }, Action::Handled, {}, { "Click, focus Text1" } },
        { "Shift+Enter on Start", Place::Start, { Keycap::Enter, 0, shift }, Action::Handled, {}, { "Click, focus Text1" } },
        { "Ctrl+Enter on Start", Place::Start, { Keycap::Enter, 0, ctrl }, Action::Handled, {}, { "Click, focus Text1" } },
        { "Alt+Enter on Start", Place::Start, { Keycap::Enter, 0, alt }, Action::Native, {}, {} },
        { "held Enter presses Start once", Place::Start, { Keycap::Enter, 0, 0, true }, Action::Handled, {}, {} },
        { "Space is the native button's", Place::Start, { Keycap::Space, U' ' }, Action::Native, {}, {} },
        { "an arrow on a command button is the button's", Place::Start, { Keycap::Right }, Action::Native, {}, {} },
        // The arrows step among the option buttons, with Shift or Ctrl too; held, they walk on.
        { "Up on Middle", Place::Middle, { Keycap::Up }, Action::Handled, {}, { "Click, focus Option1(0)" } },
        { "Shift+Up on Middle", Place::Middle, { Keycap::Up, 0, shift }, Action::Handled, {}, { "Click, focus Option1(0)" } },
        { "Ctrl+Right on Middle", Place::Middle, { Keycap::Right, 0, ctrl }, Action::Handled, {}, { "Click, focus Option1(2)" } },
        { "held Down on Middle", Place::Middle, { Keycap::Down, 0, 0, true }, Action::Handled, {}, { "Click, focus Option1(2)" } },
        { "Alt+Up on Middle", Place::Middle, { Keycap::Up, 0, alt }, Action::Native, {}, {} },
        { "Enter on Middle", Place::Middle, { Keycap::Enter }, Action::Handled, {}, { "Click" } },
        // Typed into the entry box: each code through KeyPress.
        { "a digit", Place::Entry, { Keycap::Char, U'7' }, Action::Native, {}, { "Key 55" } },
        { "a held digit types again", Place::Entry, { Keycap::Char, U'7', 0, true }, Action::Native, {}, { "Key 55" } },
        { "a letter is refused", Place::Entry, { Keycap::Char, U'x' }, Action::Discard, {}, { "Key 120, beep" } },
        { "Shift with a letter", Place::Entry, { Keycap::Char, U'X', shift }, Action::Discard, {}, { "Key 88, beep" } },
        { "a space is refused", Place::Entry, { Keycap::Space, U' ' }, Action::Discard, {}, { "Key 32, beep" } },
        { "a character beyond ASCII", Place::Entry, { Keycap::Char, U'\u00e9' }, Action::Discard, {}, { "Key 233, beep" } },
        { "a character beyond 32767", Place::Entry, { Keycap::Char, U'\U0001F600' }, Action::Discard, {}, { "Key 32767, beep" } },
        { "AltGr types its character", Place::Entry, { Keycap::Char, U'@', altgraph | ctrl | alt }, Action::Discard, {}, { "Key 64, beep" } },
        { "Enter checks the empty answer", Place::Entry, { Keycap::Enter }, Action::Discard, {}, { "Key 13, beep" } },
        { "Shift+Enter checks it too", Place::Entry, { Keycap::Enter, 0, shift }, Action::Discard, {}, { "Key 13, beep" } },
        { "Ctrl+Enter checks it too", Place::Entry, { Keycap::Enter, 0, ctrl }, Action::Discard, {}, { "Key 13, beep" } },
        { "Alt+Enter types nothing", Place::Entry, { Keycap::Enter, 0, alt }, Action::Native, {}, {} },
        { "Backspace", Place::Entry, { Keycap::Backspace }, Action::Native, {}, { "Key 8" } },
        { "Ctrl+Backspace", Place::Entry, { Keycap::Backspace, 0, ctrl }, Action::Native, {}, { "Key 8" } },
        { "Escape", Place::Entry, { Keycap::Escape }, Action::Native, {}, { "Key 27" } },
        { "Delete types nothing", Place::Entry, { Keycap::Delete }, Action::Native, {}, {} },
        { "Ctrl+V, the paste key", Place::Entry, { Keycap::Char, U'v', ctrl }, Action::Native, {}, { "Key 22" } },
        { "Ctrl+Shift+V", Place::Entry, { Keycap::Char, U'V', ctrl | shift }, Action::Native, {}, { "Key 22" } },
        { "Shift+Insert, the other paste key", Place::Entry, { Keycap::Insert, 0, shift }, Action::Native, {}, {} },
        { "Ctrl with a digit types nothing", Place::Entry, { Keycap::Char, U'5', ctrl }, Action::Native, {}, {} },
        { "Ctrl+Space types nothing", Place::Entry, { Keycap::Space, U' ', ctrl }, Action::Native, {}, {} },
        { "Alt with a letter types nothing", Place::Entry, { Keycap::Char, U'x', alt }, Action::Native, {}, {} },
        { "the Command key with a letter types nothing", Place::Entry, { Keycap::Char, U'v', meta }, Action::Native, {}, {} },
        { "Home is the box's", Place::Entry, { Keycap::Home }, Action::Native, {}, {} },
        { "F5 is nobody's", Place::Entry, { Keycap::F5 }, Action::Native, {}, {} },
        { "Up in the entry box is the box's", Place::Entry, { Keycap::Up }, Action::Native, {}, {} },
        { "Shift+Up in the entry box", Place::Entry, { Keycap::Up, 0, shift }, Action::Native, {}, {} },
        { "Ctrl+Right in the entry box", Place::Entry, { Keycap::Right, 0, ctrl }, Action::Native, {}, {} },
    };
    return table;
}

// The text of one record: its event, the key code of a key, its beeps and a focus that moved.
inline std::string event_text(const rt::Update& update)
{
    static const char* const names[] = { "Start", "Click", "Focus", "Key", "Edit", "GridClick", "Tab", "Close", "Tick" };
    std::string text = names[static_cast<int>(update.event)];
    if (update.event == rt::Event::Key)
        text += " " + std::to_string(update.key);
    if (update.beeps)
        text += ", beep";
    if (update.focus_moved && update.focus) {
        text += ", focus " + update.focus->name();
        if (update.focus->index() >= 0)
            text += "(" + std::to_string(update.focus->index()) + ")";
    }
    return text;
}

inline const char* action_text(Action action)
{
    switch (action) {
    case Action::Native:
        return "native";
    case Action::Discard:
        return "discard";
    case Action::Replace:
        return "replace";
    case Action::Handled:
        return "handled";
    }
    return "?";
}

// A front-end's whole translation of one case: its toolkit's key event made from the press, its
// key table, and the key path, at `now`, with `box` the text box the key went to (nullptr when
// the focus is elsewhere).
using Translation = std::function<present::KeyAnswer(rt::Form& form, rt::TextBox* box, const Press& press, rt::Millis now)>;

struct Result {
    const Case* of;
    bool ok;
    std::string got; // what came, when it is not what the table says
};

// Runs every case on a fresh window through `translate`.
inline std::vector<Result> run(const Translation& translate)
{
    std::vector<Result> results;
    for (const Case& c : cases()) {
        Launched w;
        Form1& f = w.form;
        const rt::Millis now = 0;
        if (c.place == Place::Middle)
            f.focus(f.Option1(1));
        else if (c.place == Place::Entry)
            f.click(f.cmdStart);
        const std::size_t before = w.host.updates.size();
        rt::TextBox* box = f.focused() == &f.Text1 ? &f.Text1 : nullptr;
        const present::KeyAnswer answer = translate(f, box, c.press, now);
        std::vector<std::string> records;
        for (std::size_t i = before; i < w.host.updates.size(); ++i)
            records.push_back(event_text(w.host.updates[i]));
        const bool ok = answer.action == c.action && answer.text == c.text && records == c.records;
        std::string got;
        if (!ok) {
            got = action_text(answer.action);
            if (!answer.text.empty())
                got += " \"" + answer.text + "\"";
            for (const std::string& r : records)
                got += "; " + r;
            if (records.empty())
                got += "; no event";
        }
        results.push_back({ &c, ok, got });
    }
    return results;
}

} // namespace conformance
