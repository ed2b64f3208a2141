#pragma once

// The sheet's part of a record: what the page's table must show of an rt::FlexGrid. It renders
// the grid's state and owns none of it, and decides nothing of how the grid looks: every cell
// lies where present::SheetGeometry puts it (column edges and row edges, in CSS pixels) and
// looks as present::cell_look describes it, and a press on the sheet is handed to the form as
// the cell that SheetGeometry finds under it.
//
// A cell goes to the page as an array: [row, col, role, text, background, text colour, line
// colour, horizontal and vertical alignment, highlighted, focus frame, selected, task].

#include <cstdint>

#include "json.h"
#include "present/geometry.h"
#include "runtime/flexgrid.h"
#include "runtime/update.h"

class SheetView {
public:
    explicit SheetView(const rt::FlexGrid& grid);

    // The whole sheet: its edges, the colour beyond its cells, every cell.
    void write_whole(Json& json);
    // What a record changed of it: the whole sheet after a reshape or a change of its drawing,
    // else the changed cells and the cells whose look follows the current cell and the focus.
    // False when the record left the sheet alone.
    bool write_changes(const rt::Update& record, Json& json);

    // The cell under a point of the sheet, in CSS pixels from its top left corner.
    present::SheetGeometry::Cell cell_at(int x, int y) const;

private:
    present::SheetGeometry geometry() const { return { m_grid, {} }; }
    void write_cell(Json& json, std::int32_t row, std::int32_t col) const;
    void write_current(Json& json) const;

    const rt::FlexGrid& m_grid;
    present::SheetRedraw m_redraw; // what each record asks to redraw, from the cell drawn as current
};
