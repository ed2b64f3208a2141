#pragma once

// How the controls and the sheet look: where text sits in its box, in which colours a sheet cell
// is drawn, when the current cell is highlighted or framed, and what an entry box shows with
// its caret. The front-end turns these into its toolkit's alignment flags and colours; it never
// decides any of them itself.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/flexgrid.h"
#include "runtime/label.h"
#include "runtime/textbox.h"
#include "runtime/update.h"

namespace present {

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Centre, Bottom };

struct TextAlign {
    HAlign h { HAlign::Left };
    VAlign v { VAlign::Centre };
    friend bool operator==(const TextAlign&, const TextAlign&) = default;
};

// Whether the grid's General alignment takes a cell's text for a number: an optional sign, then
// digits with at most one decimal point among them, spaces around.
bool reads_as_number(std::string_view text);

// Where a cell's text sits: as CellAlignment says, or for General a number at the right and any
// other text at the left, both centred vertically.
TextAlign cell_alignment(rt::CellAlign align, std::string_view text);

// A label's text sits at the top, left or centred as the label says; an entry box's text is
// centred vertically.
TextAlign label_alignment(const rt::Label& label);
TextAlign entry_alignment(const rt::TextBox& box);

// One sheet cell as the front-end MUST draw it: `back` over the whole cell but for its last
// column and row of pixels, which take `line`; `text` in `fore`, aligned as `align` says within
// the cell less the text margin, on one line, cut off at the cell; and, where `focus_frame`, a
// focus frame just inside the cell.
struct CellLook {
    rt::Colour back;
    rt::Colour fore;
    rt::Colour line;
    TextAlign align;
    const std::string& text;
    bool highlighted { false }; // the current cell, drawn in the selection colours
    bool focus_frame { false };
};

// The current cell is an unfixed cell: it is highlighted when HighLight is 1, or 2 while the
// grid holds the form's focus; it is framed when FocusRect is not 0 while the grid holds it.
// Header cells take the fixed colours, whatever is current.
CellLook cell_look(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col);

// The part of a cell's text that can show in `room` pixels of width, which is all that a
// front-end needs to lay out and draw: at most `room` characters (no character that takes room
// is narrower than a pixel), from its start for text at the left, its end for text at the
// right, its middle for centred text; cut between whole UTF-8 characters. A pasted text of a
// megabyte is thus drawn as fast as a short one.
std::string_view shown_text(std::string_view text, HAlign align, int room);

// Whether an event's record changed how `control` shows, so that a front-end MUST render it
// again: the record names the control, or the visibility or availability of a container that
// holds it, which are those of everything in it. A front-end whose native controls sit in
// their frame natively (Qt, the browser) has them follow it by themselves.
bool restyled(const rt::Update& record, const rt::Control& control);

// What an entry box shows. When its text differs from what the native box holds, the front-end
// MUST set the text and put the caret at `caret`: after a text that the program sets, the caret
// is at its end, in every front-end. While the texts agree (the player's own typing) it MUST
// leave the caret and the selection alone. `text` is the box's own text, not a copy: it stays
// valid until the text changes, and a front-end that draws it itself need keep none of it.
// `revision` and `edit` tell a front-end that hands the core edits (rather than whole texts)
// whether the text is still the one it shows, or the one that its own edit made: the revision
// counts every change, and `edit` is the last one where it was an edit.
struct EntryView {
    std::string_view text;
    std::uint64_t revision { 0 };
    std::optional<rt::TextEdit> edit;
    // Where the caret goes, in UTF-16 code units from the start, as every toolkit counts: the
    // text's end. Counted when asked, as it takes a pass over the text.
    std::size_t caret() const;
};
EntryView entry_view(const rt::TextBox& box);

} // namespace present
