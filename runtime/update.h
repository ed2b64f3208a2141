#pragma once

// What one top-level event changed, as the form hands it to its front-end once the event has run
// to its end: one record per click, key, edit, tick or close, never one per assignment. An event
// procedure may write a property many times (Start walks the current cell over every answer
// cell); the record holds only where things ended. A front-end applies the record and draws; it
// never needs to poll the form or to read a change back from the model's history.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "control.h"
#include "text.h"
#include "timer.h"

namespace rt {

class FlexGrid;

// The properties of one control that the event changed.
struct ControlChange {
    const Control* control { nullptr };
    std::uint16_t properties { 0 };

    bool has(Property p) const { return (properties & static_cast<std::uint16_t>(p)) != 0; }
};

// One grid cell whose text or alignment changed.
struct CellChange {
    const FlexGrid* grid { nullptr };
    std::int32_t row { 0 }, col { 0 };
    friend bool operator==(const CellChange&, const CellChange&) = default;
};

// A grid's current cell as the event left it; its text is the cell's own copy, shared.
struct CurrentCell {
    const FlexGrid* grid { nullptr };
    std::int32_t row { 0 }, col { 0 };
    SharedText text;
    friend bool operator==(const CurrentCell&, const CurrentCell&) = default;
};

// What happened in the drill, as the event procedures state it: the facts that a record, the
// narration or any later view of a drill reads, so that none of them infers them by comparing
// the controls before and after.
enum class FactKind : std::uint8_t {
    Started,       // Start drew a new sheet: `rows`, `col_digits`, `row_digits`
    Answered,      // Enter judged the entry at a cell: `row`, `col`, `value`, `right`
    Refused,       // the entry box refused a key: `key`
    Stopped,       // Stop was pressed: `seconds`
    SheetDone,     // the last cell of the sheet was answered right and the clock stopped: `seconds`
    LengthChanged, // another length was chosen: `rows`
    Counted,       // the clock counted a second: `seconds`
};

struct Fact {
    FactKind kind { FactKind::Started };
    // The form's time when the fact was stated (the time the front-end last handed over).
    Millis at { 0 };
    // Answered: the cell judged (its row and column in the grid, header cells included) and
    // the text judged there (an empty entry is judged as "0"), right or wrong.
    std::int32_t row { 0 }, col { 0 };
    std::string value {};
    bool right { false };
    // Refused: the key code as typed.
    std::int16_t key { 0 };
    // Stopped, SheetDone, Counted: the seconds that the clock shows (0 while it shows nothing yet).
    std::int32_t seconds { 0 };
    // Started, LengthChanged: the answer rows of the sheet (3, 5 or 10).
    std::int32_t rows { 0 };
    // Started: the header digits drawn, the ten columns' and the sheet's rows' (1 to 9 each).
    std::vector<std::int8_t> col_digits {}, row_digits {};
    friend bool operator==(const Fact&, const Fact&) = default;
};

// The kind of top-level event that a record closes: one per input method of the form.
enum class Event : std::uint8_t { Start, Click, Focus, Key, Edit, GridClick, Tab, Close, Tick };

struct Update {
    // The event that this record closes; for a key, its code as typed.
    Event event { Event::Start };
    std::int16_t key { 0 };
    // How many times the event beeped.
    int beeps { 0 };
    // Each changed control once, in the order of its first change.
    std::vector<ControlChange> controls;
    // Each changed cell once, in the order of its first change; every one lies inside its grid
    // as the event left it (a cell that a reshape removed is not listed).
    std::vector<CellChange> cells;
    // The current cell, once, with its final text: present when it moved, or its text changed,
    // since the last record. The many places that it passed through inside the event are not
    // reported.
    std::optional<CurrentCell> current;
    // Whether the keyboard focus moved since the last record, and where it ends (nullptr: on no
    // control).
    bool focus_moved { false };
    const Control* focus { nullptr };
    // Whether a timer was enabled, disabled or given a new interval; and when the earliest
    // enabled timer ticks next (nothing while none runs), filled in every record.
    bool timers_changed { false };
    std::optional<Millis> next_due;
    // The facts of the drill that the event stated, in the order stated (nested events
    // included); empty for most records.
    std::vector<Fact> facts;
    // The program ended in this event (by End, the close command or an error).
    bool ended { false };
    // A run-time error that nothing handled, as its message; the program has then ended.
    std::optional<std::string> error;

    // The change of a control, nullptr when the event left it alone.
    const ControlChange* change_of(const Control& control) const;
    // The first fact of this kind that the event stated, nullptr when it stated none.
    const Fact* fact(FactKind kind) const;
};

} // namespace rt
