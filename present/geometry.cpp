/*
 * Turns the twips of the form, its controls and the grid into pixel rectangles, and picks the
 * sheet cells to repaint after an update. SheetGeometry stores no positions: it sums the grid's
 * present widths and heights at each call, and cell_rect, cell_at and focus_frame all build on
 * those sums. SheetRedraw does carry state between calls, the cell last drawn as current, and so
 * depends on seeing each record in turn.
 */
#include "geometry.h"

#include <algorithm>
#include <cmath> // std::lround
#include <limits>

namespace present {

namespace {

// Sums of widths or heights add up in 64 bits; the far edge stays at the largest twips value
// where no twips value holds the sum.
rt::Twips clamp_twips(std::int64_t twips)
{
    return static_cast<rt::Twips>(std::clamp<std::int64_t>(
        twips, std::numeric_limits<rt::Twips>::min(), std::numeric_limits<rt::Twips>::max()));
}

// A grid's Height in whole twips, within the twips range.
rt::Twips height_twips(const rt::FlexGrid& grid) { return clamp_twips(std::llround(grid.Height())); }

} // namespace

int to_pixels(rt::Twips twips, int dpi)
{
    const std::int64_t scaled = std::int64_t { twips } * dpi;
    // An inch is 1440 twips, and adding half of that, with the sign, rounds to nearest because
    // integer division cuts toward zero. At 96 dpi, 100 twips give (9600 + 720) / 1440 = 7, and
    // -100 give -7.
    return static_cast<int>((scaled >= 0 ? scaled + 720 : scaled - 720) / 1440);
}

Rect client_rect(const rt::Form& form, Dpi dpi)
{
    return { 0, 0, to_pixels(form.client_width, dpi.x), to_pixels(form.client_height, dpi.y) };
}

Rect control_rect(const rt::Control& control, Dpi dpi)
{
    const rt::Geometry& g = control.geometry;
    const rt::Twips height
        = control.kind() == rt::Kind::Grid ? height_twips(static_cast<const rt::FlexGrid&>(control)) : g.height;
    return { to_pixels(g.left, dpi.x), to_pixels(g.top, dpi.y), to_pixels(g.width, dpi.x), to_pixels(height, dpi.y) };
}

Rect window_rect(const rt::Control& control, Dpi dpi)
{
    Rect rect = control_rect(control, dpi);
    // Each offset is relative to the next container out, so the walk adds them up; the size stays
    // the control's own.
    for (const rt::Control* c = control.container; c; c = c->container) {
        const Rect outer = control_rect(*c, dpi);
        rect.left += outer.left;
        rect.top += outer.top;
    }
    return rect;
}

SheetGeometry::SheetGeometry(const rt::FlexGrid& grid, Dpi dpi)
    : m_grid(grid)
    , m_dpi(dpi)
{
}

int SheetGeometry::col_left(std::int32_t col) const
{
    std::int64_t twips = 0;
    for (std::int32_t c = 0; c < std::min(col, m_grid.Cols()); ++c)
        twips += m_grid.ColWidth(c);
    return to_pixels(clamp_twips(twips), m_dpi.x);
}

int SheetGeometry::row_top(std::int32_t row) const
{
    std::int64_t twips = 0;
    for (std::int32_t r = 0; r < std::min(row, m_grid.Rows()); ++r)
        twips += m_grid.RowHeight(r);
    return to_pixels(clamp_twips(twips), m_dpi.y);
}

Rect SheetGeometry::cell_rect(std::int32_t row, std::int32_t col) const
{
    if (!m_grid.contains(row, col))
        return {};
    const int left = col_left(col);
    const int top = row_top(row);
    // Width and height are differences of rounded edges, so neighbours meet without gap or
    // overlap: three columns of 100 twips at 96 dpi have edges 0, 7, 13 and 20, and widths 7, 6
    // and 7.
    return { left, top, col_left(col + 1) - left, row_top(row + 1) - top };
}

SheetGeometry::Cell SheetGeometry::cell_at(int x, int y) const
{
    auto find = [](int coordinate, std::int32_t count, auto&& edge) -> std::int32_t {
        if (coordinate < 0)
            return -1;
        // The first far edge beyond the coordinate wins, so a row or column of zero size is passed
        // over.
        for (std::int32_t i = 0; i < count; ++i)
            if (coordinate < edge(i + 1))
                return i;
        return -1;
    };
    return { find(y, m_grid.Rows(), [this](std::int32_t r) { return row_top(r); }),
        find(x, m_grid.Cols(), [this](std::int32_t c) { return col_left(c); }) };
}

int entry_text_inset(Dpi dpi) { return 3 * dpi.x / 96; }

int SheetGeometry::text_margin() const { return 2 * m_dpi.x / 96; }

int SheetGeometry::focus_inset() const { return std::max(1, m_dpi.x / 96); }

Rect SheetGeometry::focus_frame(std::int32_t row, std::int32_t col) const
{
    const Rect cell = cell_rect(row, col);
    if (cell.empty())
        return {};
    const int inset = focus_inset();
    // The 1 taken off is the grid line. A cell of 64 by 16 at 96 dpi gives a frame of 61 by 13.
    return { cell.left + inset, cell.top + inset, cell.width - 1 - 2 * inset, cell.height - 1 - 2 * inset };
}

SheetRedraw::SheetRedraw(const rt::FlexGrid& grid)
    : m_grid(grid)
    , m_drawn { grid.Row(), grid.Col() }
{
}

SheetRedraw::Cells SheetRedraw::after(const rt::Update& record)
{
    Cells redraw;
    redraw.current_moved = record.current && record.current->grid == &m_grid;
    const rt::ControlChange* change = record.change_of(m_grid);
    if (change
        && (change->has(rt::Property::Shape) || change->has(rt::Property::Drawing) || change->has(rt::Property::Size))) {
        redraw.whole = true;
        // A full repaint draws the current cell too, so the memory must follow, or the next move
        // would repaint a stale cell.
        m_drawn = { m_grid.Row(), m_grid.Col() };
        return redraw;
    }
    const auto add = [&](std::int32_t row, std::int32_t col) {
        const SheetGeometry::Cell cell { row, col };
        if (m_grid.contains(row, col) && std::find(redraw.cells.begin(), redraw.cells.end(), cell) == redraw.cells.end())
            redraw.cells.push_back(cell);
    };
    for (const rt::CellChange& cell : record.cells)
        if (cell.grid == &m_grid)
            add(cell.row, cell.col);
    if (redraw.current_moved || record.focus_moved) {
        // The old cell must be added before m_drawn is overwritten, or its highlight would stay on
        // the screen.
        add(m_drawn.row, m_drawn.col);
        m_drawn = { m_grid.Row(), m_grid.Col() };
        add(m_drawn.row, m_drawn.col);
    }
    return redraw;
}

PictureDrawing picture_drawing(const rt::Control& box, Dpi dpi)
{
    const Rect outer = control_rect(box, dpi);
    return { { 0, 0, picture_pixels, picture_pixels }, { 0, 0, outer.width, outer.height } };
}

} // namespace present
