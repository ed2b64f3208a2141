#pragma once

// What assistive tools learn of the window: each control's role and name, the label that names
// an entry box, and the sheet as a table of cells with header cells, the current cell selected.
// A front-end's accessibility code MUST take roles, names, relations and the selected cell from
// here, and MAY map them to its platform's interfaces (AT-SPI through Qt, the window text of a
// Win32 window, ARIA attributes in a browser).

#include <cstdint>
#include <string>

#include "runtime/control.h"
#include "runtime/flexgrid.h"
#include "runtime/form.h"
#include "runtime/label.h"

namespace present {

enum class Role {
    None, // not shown to assistive tools (a timer)
    Window,
    PushButton,
    RadioButton,
    Grouping, // a frame
    Label,
    StatusBar, // the label that shows the window's status: Numora's seconds display
    Entry,
    Alert, // a picture box: Numora's one is its warning sign
    Table, // the sheet
    ColumnHeader,
    RowHeader,
    Cell,
};

Role role_of(const rt::Control& control);

// A control's accessible name: a button's, option's, frame's or label's caption; for an entry
// box, the caption of the label that names it; for a picture box, its sign while it shows
// ("warning sign") and nothing while hidden; for the sheet, "Sheet".
std::string name_of(const rt::Form& form, const rt::Control& control);

// A control's accessible description: for an entry box, the sheet's current cell, its place and
// task ("row 1, column 2: 4 plus 7"), so that a screen reader's "where am I" in the box tells
// them (the box's text is the answer); for the sheet, the current cell in full ("row 1, column
// 2: 4 plus 7, answer 11"); nothing for the others.
std::string description_of(const rt::Form& form, const rt::Control& control);

// The label that names an entry box: of the labels in the box's container on the box's line,
// the nearest one that ends before the box begins, as a reader of the window takes it ("Ans."
// names the entry box). nullptr where there is none.
const rt::Label* label_for(const rt::Form& form, const rt::Control& box);

// The sheet as a table of Rows x Cols cells at their grid coordinates, headers included.
Role cell_role(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col);
// A cell is named by its text, and described by nothing: its task is its row's and its column's
// header cells, which a screen reader's table commands read with it ("7 plus 9: 16").
const std::string& cell_name(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col);
// Only an unfixed current cell is selected.
bool cell_selected(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col);
// A column is described by its header cell, a row by its own; empty without one.
std::string column_description(const rt::FlexGrid& grid, std::int32_t col);
std::string row_description(const rt::FlexGrid& grid, std::int32_t row);


} // namespace present
