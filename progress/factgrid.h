#pragma once

// The table of facts drawn by the front-end itself (Win32 paints it with GDI, as it paints the
// chart): where its places lie for a scale, the picture of it as a display list, the keyboard's
// moves from cell to cell, and the names of its headers. The places are a header row of the
// column digits over the nine rows, each a header of its row digit and its nine cells; below
// them the legend of the bands, quick to slow. Each cell is filled with its band and has its
// figure written in it, and its wrong answers under the figure; lines in the grid's colour go
// round every cell and band, so that a band as dark as the background (the slowest in high
// contrast) still shows its edges; the cell with the keyboard focus is framed. A front-end paints the items in order, hit-tests and places its accessible cells
// with `FactGrid`, and decides nothing.

#include <cstdint>
#include <optional>
#include <string>

#include "progress/chart.h"
#include "progress/facts.h"
#include "progress/theme.h"

namespace progress {

// A place of the table: row 0 is the header row and column 0 the header column; 1 to 9 are the
// digits. A cell is a place of row and column 1 to 9.
struct FactPlace {
    int row { 1 }, col { 1 };
    friend bool operator==(const FactPlace&, const FactPlace&) = default;
};

// The geometry of the table at `scale` pixels per logical pixel, from its top left corner.
struct FactGrid {
    double scale { 1 };
    double header_w { 0 }, header_h { 0 }; // the header column's width, the header row's height
    double cell_w { 0 }, cell_h { 0 };
    double line { 1 }; // the width of the lines around each cell
    double width { 0 }, height { 0 }; // the whole picture, legend included
    double legend_y { 0 }; // the top of the legend, below the last row

    // The rectangle of a place (0, 0 is the empty corner).
    Box place(int row, int col) const;
    // The cell under a point, none over a header, the corner, the legend or outside.
    std::optional<FactPlace> cell_at(double x, double y) const;
};

FactGrid fact_grid(double scale);

// The table's picture, `focus` framed (none while the table has no keyboard focus).
DisplayList fact_picture(const FactTable& table, const FactGrid& grid, const Palette& palette, std::optional<FactPlace> focus);

// The moves between cells: the arrow keys by one, Home and End to the ends of the row, Page Up
// and Page Down to the ends of the column, Ctrl+Home and Ctrl+End to the first and last cell.
// A move stays inside the cells: it never reaches a header.
enum class FactStep : std::uint8_t { Up, Down, Left, Right, RowStart, RowEnd, ColumnStart, ColumnEnd, First, Last };
FactPlace step(FactPlace from, FactStep step);

// The accessible names of the headers: "Row digit 7", "Column digit 8".
std::string row_header_name(int digit);
std::string column_header_name(int digit);

} // namespace progress
