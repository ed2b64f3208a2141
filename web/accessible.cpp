#include "accessible.h"

#include "present/accessible.h"

namespace accessible {

namespace {

const char* aria(present::Role role)
{
    switch (role) {
    case present::Role::Alert:
        // An image named by its meaning while it shows; the event's words go to the live region,
        // so the sign is not a second one.
        return "img";
    case present::Role::Table:
        return "grid";
    case present::Role::ColumnHeader:
        return "columnheader";
    case present::Role::RowHeader:
        return "rowheader";
    case present::Role::Cell:
        return "gridcell";
    case present::Role::None:
    case present::Role::Window:
    case present::Role::PushButton: // <button>
    case present::Role::RadioButton: // <input type=radio>
    case present::Role::Grouping: // <fieldset>
    case present::Role::Label:
    case present::Role::StatusBar: // a plain label: ARIA's status would speak every second
    case present::Role::Entry: // <input>
        break;
    }
    return "";
}

} // namespace

const char* aria_role(const rt::Control& control) { return aria(present::role_of(control)); }

const char* aria_cell_role(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col)
{
    // The corner, where the headers meet, heads nothing and holds nothing: no header to read.
    if (row < grid.FixedRows() && col < grid.FixedCols())
        return "none";
    return aria(present::cell_role(grid, row, col));
}

void write(Json& json, const rt::Form& form, const rt::Control& control)
{
    json.key("role").value(aria_role(control));
    switch (present::role_of(control)) {
    case present::Role::Table:
        json.key("name").value(present::name_of(form, control));
        break;
    default:
        break;
    }
}

} // namespace accessible
