/*
 * Renders a grid as JSON members, either the whole sheet or just what an event's record changed.
 * Both paths write cells and the current cell through the same two helpers, so a cell has one form
 * whichever way it arrives. Geometry is made afresh from the grid at each use, while m_redraw
 * carries state from one record to the next, so records must be passed in the order they happen.
 */
#include "sheetview.h"


#include "accessible.h"
#include "look.h"
#include "present/accessible.h"
#include "present/look.h"
#include "present/narration.h"

SheetView::SheetView(const rt::FlexGrid& grid)
    : m_grid(grid)
    , m_redraw(grid)
{
}

present::SheetGeometry::Cell SheetView::cell_at(int x, int y) const { return geometry().cell_at(x, y); }

// Writes members only: the caller opens and closes the object around them, and can add its own,
// such as an id.
void SheetView::write_whole(Json& json)
{
    const present::SheetGeometry sheet = geometry();
    json.key("whole").value(true);
    json.key("x").begin_array();
    // Runs one past the last column, because edges are wanted, not columns: 3 columns give 4
    // values, the last being the right edge of the sheet. The rows below do the same.
    for (std::int32_t col = 0; col <= m_grid.Cols(); ++col)
        json.value(sheet.col_left(col));
    json.end_array();
    json.key("y").begin_array();
    for (std::int32_t row = 0; row <= m_grid.Rows(); ++row)
        json.value(sheet.row_top(row));
    json.end_array();
    json.key("margin").value(sheet.text_margin());
    json.key("focusInset").value(sheet.focus_inset());
    json.key("fixed").begin_array().value(m_grid.FixedRows()).value(m_grid.FixedCols()).end_array();
    json.key("beyond").value(css_colour(m_grid.BackColorBkg));
    json.key("cells").begin_array();
    for (std::int32_t row = 0; row < m_grid.Rows(); ++row)
        for (std::int32_t col = 0; col < m_grid.Cols(); ++col)
            write_cell(json, row, col);
    json.end_array();
    write_current(json);
}

bool SheetView::write_changes(const rt::Update& record, Json& json)
{
    // Asked before any return, so that m_redraw takes in even a record that leaves nothing to
    // write.
    const present::SheetRedraw::Cells redraw = m_redraw.after(record);
    if (redraw.whole) {
        write_whole(json);
        return true;
    }
    // The current cell can move without any cell to redraw, and the page must still be told. On
    // false nothing has been added to json, so the caller can drop it.
    if (redraw.cells.empty() && !redraw.current_moved)
        return false;
    json.key("whole").value(false);
    json.key("cells").begin_array();
    for (const auto& cell : redraw.cells)
        write_cell(json, cell.row, cell.col);
    json.end_array();
    write_current(json);
    return true;
}

void SheetView::write_cell(Json& json, std::int32_t row, std::int32_t col) const
{
    const present::CellLook look = present::cell_look(m_grid, row, col);
    // What can show of the text within the cell's margins: a pasted megabyte costs no more.
    const present::SheetGeometry sheet = geometry();
    // A column from 100 to 140 with a text margin of 3 leaves 40 - 6 = 34 pixels.
    const int room = sheet.col_left(col + 1) - sheet.col_left(col) - 2 * sheet.text_margin();
    json.begin_array();
    json.value(row).value(col);
    json.value(accessible::aria_cell_role(m_grid, row, col));
    json.value(present::shown_text(look.text, look.align.h, room));
    json.value(css_colour(look.back)).value(css_colour(look.fore)).value(css_colour(look.line));
    json.value(css_align(look.align.h)).value(css_align(look.align.v));
    json.value(look.highlighted).value(look.focus_frame);
    json.value(present::cell_selected(m_grid, row, col));
    json.end_array();
}

void SheetView::write_current(Json& json) const
{
    // The selected cell, which the entry box names as its active descendant; none while a
    // header cell is current.
    json.key("current");
    if (present::cell_selected(m_grid, m_grid.Row(), m_grid.Col()))
        json.begin_array().value(m_grid.Row()).value(m_grid.Col()).end_array();
    else
        json.null();
}
