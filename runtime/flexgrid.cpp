/*
 * Holds a grid's cells in one row-major vector, with the current cell, sizes and drawing settings
 * beside it. Text and alignment go to the current cell, so a caller first sets Row and Col.
 * Numeric setters check their arguments before touching any state, and a setter that would change
 * nothing returns without a note to the form. Changes of the row or column count go through
 * reshape(), which also makes the first cells.
 */
#include "flexgrid.h"

#include "form.h"

namespace rt {

namespace {

// Sizes that the grid takes until the program sets its own.
constexpr Twips default_col_width = 975;
constexpr Twips default_row_height = 255;

} // namespace

FlexGrid::FlexGrid(Form& form, std::string name)
    : Control(form, Kind::Grid, std::move(name))
{
    BackColor = syscolour::WindowBackground;
    ForeColor = syscolour::WindowText;
    // The counts are still 0 here, so nothing is copied and the current cell stays at (1, 1).
    reshape(10, 10);
}

void FlexGrid::reshape(std::int32_t rows, std::int32_t cols)
{
    std::vector<Cell> cells(static_cast<std::size_t>(rows * cols));
    // cell() still indexes by the old column count, so m_cols may change only after this loop.
    // Going from 10 to 4 columns, cell (2, 3) moves from slot 23 to slot 11.
    for (std::int32_t r = 0; r < std::min(rows, m_rows); ++r)
        for (std::int32_t c = 0; c < std::min(cols, m_cols); ++c)
            cells[static_cast<std::size_t>(r * cols + c)] = std::move(cell(r, c));
    m_cells = std::move(cells);
    m_rows = rows;
    m_cols = cols;
    // Sizes already set are kept; only added rows and columns get the defaults.
    m_row_heights.resize(static_cast<std::size_t>(rows), default_row_height);
    m_col_widths.resize(static_cast<std::size_t>(cols), default_col_width);
    // Keeps the current cell inside a smaller grid, as cell() checks no bounds: row 9 becomes 4
    // when 5 rows remain.
    m_row = std::min(m_row, rows - 1);
    m_col = std::min(m_col, cols - 1);
    changed(Property::Shape);
}

void FlexGrid::set_Rows(Long rows)
{
    // At least one row below the fixed ones must remain; with one fixed row, the smallest count is
    // 2.
    if (rows.value() < m_fixed_rows + 1)
        raise(ErrorCode::InvalidPropertyValue);
    if (rows.value() != m_rows)
        reshape(rows.value(), m_cols);
}

void FlexGrid::set_Cols(Long cols)
{
    if (cols.value() < m_fixed_cols + 1)
        raise(ErrorCode::InvalidPropertyValue);
    if (cols.value() != m_cols)
        reshape(m_rows, cols.value());
}

void FlexGrid::set_FixedCols(Long fixed)
{
    // Mirrors the limit in set_Cols(): one unfixed column stays, so 10 columns allow 0 to 9 fixed
    // ones.
    if (fixed.value() < 0 || fixed.value() >= m_cols)
        raise(ErrorCode::InvalidPropertyValue);
    if (fixed.value() == m_fixed_cols)
        return;
    m_fixed_cols = fixed.value();
    changed(Property::Shape);
}

void FlexGrid::set_Row(Long row)
{
    if (row.value() < 0 || row.value() >= m_rows)
        raise(ErrorCode::InvalidRowValue);
    if (row.value() == m_row)
        return;
    m_row = row.value();
    changed(Property::CurrentCell);
}

void FlexGrid::set_Col(Long col)
{
    if (col.value() < 0 || col.value() >= m_cols)
        raise(ErrorCode::InvalidColValue);
    if (col.value() == m_col)
        return;
    m_col = col.value();
    changed(Property::CurrentCell);
}

// Reports the cell at Row and Col, so it must run before the current cell moves on.
void FlexGrid::cell_changed() { form().note_cell(*this, m_row, m_col); }

void FlexGrid::set_Text(SharedText text)
{
    Cell& current = cell(m_row, m_col);
    if (current.text == text)
        return;
    current.text = std::move(text);
    cell_changed();
}

void FlexGrid::set_CellAlignment(Integer align)
{
    // Checked ahead of the cast, so that only 0 to 9 become a CellAlign here.
    if (align.value() < 0 || align.value() > static_cast<std::int16_t>(CellAlign::General))
        raise(ErrorCode::InvalidPropertyValue);
    Cell& current = cell(m_row, m_col);
    if (current.align == static_cast<CellAlign>(align.value()))
        return;
    current.align = static_cast<CellAlign>(align.value());
    cell_changed();
}

Twips FlexGrid::ColWidth(Long index) const
{
    if (index.value() < 0 || index.value() >= m_cols)
        raise(ErrorCode::SubscriptOutOfRange);
    return m_col_widths[static_cast<std::size_t>(index.value())];
}

void FlexGrid::set_ColWidth(Long index, Long width)
{
    if (index.value() < 0 || index.value() >= m_cols)
        raise(ErrorCode::SubscriptOutOfRange);
    if (width.value() < 0)
        raise(ErrorCode::InvalidPropertyValue);
    auto& slot = m_col_widths[static_cast<std::size_t>(index.value())];
    if (slot == width.value())
        return;
    slot = width.value();
    changed(Property::Shape);
}

Twips FlexGrid::RowHeight(Long index) const
{
    if (index.value() < 0 || index.value() >= m_rows)
        raise(ErrorCode::SubscriptOutOfRange);
    return m_row_heights[static_cast<std::size_t>(index.value())];
}

void FlexGrid::set_RowHeight(Long index, Long height)
{
    if (index.value() < 0 || index.value() >= m_rows)
        raise(ErrorCode::SubscriptOutOfRange);
    if (height.value() < 0)
        raise(ErrorCode::InvalidPropertyValue);
    auto& slot = m_row_heights[static_cast<std::size_t>(index.value())];
    if (slot == height.value())
        return;
    slot = height.value();
    changed(Property::Shape);
}

void FlexGrid::set_Height(float height)
{
    // The negated test also turns away NaN, for which the comparison is false.
    if (!(height >= 0) || height > 1e7f)
        raise(ErrorCode::InvalidPropertyValue);
    if (m_height == height)
        return;
    m_height = height;
    changed(Property::Size);
}

void FlexGrid::set_FocusRect(Long value)
{
    if (value.value() < 0 || value.value() > 2)
        raise(ErrorCode::InvalidPropertyValue);
    if (m_focus_rect == value.value())
        return;
    m_focus_rect = value.value();
    changed(Property::Drawing);
}

void FlexGrid::set_HighLight(Long value)
{
    if (value.value() < 0 || value.value() > 2)
        raise(ErrorCode::InvalidPropertyValue);
    if (m_highlight == value.value())
        return;
    m_highlight = value.value();
    changed(Property::Drawing);
}

void FlexGrid::select(std::int32_t row, std::int32_t col)
{
    // Ignores a cell outside the grid, where set_Row() and set_Col() raise, and a header cell,
    // which they accept.
    if (!contains(row, col) || is_fixed(row, col))
        return;
    if (row == m_row && col == m_col)
        return;
    m_row = row;
    m_col = col;
    changed(Property::CurrentCell);
}

} // namespace rt
