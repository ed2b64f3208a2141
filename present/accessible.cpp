/*
 * Answers what an assistive tool asks about the form's controls and the sheet's cells, reading the
 * runtime objects afresh on each call and keeping no state. A control's kind selects its role and
 * also the cast that reaches its caption, so every downcast follows a test of the kind. An entry
 * box borrows both its texts: its name from a label found by position, its description from the
 * form's grid.
 */
#include "accessible.h"

#include "runtime/commandbutton.h"
#include "runtime/frame.h"
#include "runtime/optionbutton.h"
#include "runtime/picturebox.h"
#include "words.h"

namespace present {

Role role_of(const rt::Control& control)
{
    switch (control.kind()) {
    case rt::Kind::CommandButton:
        return Role::PushButton;
    case rt::Kind::OptionButton:
        return Role::RadioButton;
    case rt::Kind::Frame:
        return Role::Grouping;
    case rt::Kind::Label:
        // The address decides, not the caption: only the label object that the form points to as
        // status_display is the status bar.
        return &control == control.form().status_display ? Role::StatusBar : Role::Label;
    case rt::Kind::TextBox:
        return Role::Entry;
    case rt::Kind::PictureBox:
        return Role::Alert;
    case rt::Kind::Grid:
        return Role::Table;
    case rt::Kind::Timer:
        return Role::None;
    }
    return Role::None;
}

std::string name_of(const rt::Form& form, const rt::Control& control)
{
    switch (control.kind()) {
    case rt::Kind::CommandButton:
        return static_cast<const rt::CommandButton&>(control).Caption();
    case rt::Kind::OptionButton:
        return static_cast<const rt::OptionButton&>(control).Caption();
    case rt::Kind::Frame:
        return static_cast<const rt::Frame&>(control).Caption();
    case rt::Kind::Label:
        return static_cast<const rt::Label&>(control).Caption();
    case rt::Kind::TextBox: {
        const rt::Label* label = label_for(form, control);
        return label ? label->Caption() : std::string {};
    }
    case rt::Kind::PictureBox: {
        const auto& box = static_cast<const rt::PictureBox&>(control);
        return box.shown() ? sign_words(box.picture) : std::string {};
    }
    case rt::Kind::Grid:
        return sheet_name;
    case rt::Kind::Timer:
        return {};
    }
    return {};
}

std::string description_of(const rt::Form& form, const rt::Control& control)
{
    if (control.kind() != rt::Kind::TextBox && control.kind() != rt::Kind::Grid)
        return {};
    if (control.kind() == rt::Kind::Grid)
        return current_description(static_cast<const rt::FlexGrid&>(control));
    // The first grid in the form's control order supplies the cell; without a grid the description
    // stays empty.
    for (const rt::Control* c : form.controls())
        if (c->kind() == rt::Kind::Grid) {
            const auto& sheet = static_cast<const rt::FlexGrid&>(*c);
            return cell_place_and_task(sheet, sheet.Row(), sheet.Col());
        }
    return {};
}

const rt::Label* label_for(const rt::Form& form, const rt::Control& box)
{
    if (box.kind() != rt::Kind::TextBox)
        return nullptr;
    const rt::Geometry& b = box.geometry;
    const rt::Control* nearest = nullptr;
    for (const rt::Control* label : form.controls()) {
        const rt::Geometry& g = label->geometry;
        // Two spans overlap when each starts before the other ends. A box from 100 to 150 shares
        // its line with a label from 140 to 160, but not with one that starts at 150.
        const bool same_line = g.top < b.top + b.height && b.top < g.top + g.height;
        const bool before = g.left + g.width <= b.left;
        // Left and top count from the container, so only labels in the same one compare. The
        // largest right edge wins, and of equal ones the first listed stays.
        if (label->kind() == rt::Kind::Label && label->container == box.container && same_line && before
            && (!nearest || g.left + g.width > nearest->geometry.left + nearest->geometry.width))
            nearest = label;
    }
    return static_cast<const rt::Label*>(nearest);
}

Role cell_role(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col)
{
    // Rows are tested first, so a corner cell, fixed both ways, is a column header.
    if (row < grid.FixedRows())
        return Role::ColumnHeader;
    if (col < grid.FixedCols())
        return Role::RowHeader;
    return Role::Cell;
}

const std::string& cell_name(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col)
{
    return grid.text_at(row, col);
}

bool cell_selected(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col)
{
    return grid.contains(row, col) && !grid.is_fixed(row, col) && grid.Row() == row && grid.Col() == col;
}

std::string column_description(const rt::FlexGrid& grid, std::int32_t col)
{
    // Row 0 gives the text, however many rows are fixed.
    return grid.FixedRows() > 0 && grid.contains(0, col) ? grid.text_at(0, col) : std::string {};
}

std::string row_description(const rt::FlexGrid& grid, std::int32_t row)
{
    return grid.FixedCols() > 0 && grid.contains(row, 0) ? grid.text_at(row, 0) : std::string {};
}

} // namespace present
