#pragma once

// The grid of the sheet: `Rows` x `Cols` cells of text, of which the first `FixedRows` rows and
// `FixedCols` columns are fixed header cells. Every cell operation acts on the current cell,
// chosen by `Row` and `Col`; header cells may be chosen like any other. Reshaping removes or
// adds rows and columns at the bottom and the right, added cells empty, kept cells keeping their
// text. Nothing here raises an event but `on_got_focus`: moving the current cell or reshaping
// the grid is silent, so that the event procedures can walk the grid freely.

#include <vector>

#include "basic.h"
#include "control.h"
#include "text.h"

namespace rt {

// Cell alignments, as `CellAlignment` takes them.
enum class CellAlign : std::int16_t {
    LeftTop = 0,
    LeftCenter = 1,
    LeftBottom = 2,
    CenterTop = 3,
    CenterCenter = 4,
    CenterBottom = 5,
    RightTop = 6,
    RightCenter = 7,
    RightBottom = 8,
    General = 9, // text left, numbers right, both centred vertically
};

class FlexGrid : public Control {
public:
    FlexGrid(Form& form, std::string name);

    std::int32_t Rows() const { return m_rows; }
    void set_Rows(Long rows);
    std::int32_t Cols() const { return m_cols; }
    void set_Cols(Long cols);
    std::int32_t FixedRows() const { return m_fixed_rows; }
    std::int32_t FixedCols() const { return m_fixed_cols; }
    void set_FixedCols(Long fixed);

    // The current cell. A value outside the grid raises InvalidRowValue or InvalidColValue.
    std::int32_t Row() const { return m_row; }
    void set_Row(Long row);
    std::int32_t Col() const { return m_col; }
    void set_Col(Long col);

    const SharedText& Text() const { return cell(m_row, m_col).text; }
    void set_Text(SharedText text);
    std::int16_t CellAlignment() const { return static_cast<std::int16_t>(cell(m_row, m_col).align); }
    void set_CellAlignment(Integer align);

    Twips ColWidth(Long index) const;
    void set_ColWidth(Long index, Long width);
    Twips RowHeight(Long index) const;
    void set_RowHeight(Long index, Long height);
    float Height() const { return m_height; }
    void set_Height(float height);

    std::int32_t FocusRect() const { return m_focus_rect; }
    void set_FocusRect(Long value);
    std::int32_t HighLight() const { return m_highlight; }
    void set_HighLight(Long value);

    bool takes_focus() const override { return true; }

    // For the front-end and for tests: any cell, without moving the current cell.
    const std::string& text_at(std::int32_t row, std::int32_t col) const { return cell(row, col).text; }
    const SharedText& shared_text_at(std::int32_t row, std::int32_t col) const { return cell(row, col).text; }
    CellAlign align_at(std::int32_t row, std::int32_t col) const { return cell(row, col).align; }
    bool is_fixed(std::int32_t row, std::int32_t col) const { return row < m_fixed_rows || col < m_fixed_cols; }
    bool contains(std::int32_t row, std::int32_t col) const { return row >= 0 && row < m_rows && col >= 0 && col < m_cols; }

    // The grid's own selection on a click: an unfixed cell becomes the current cell; a header
    // cell or a point outside the cells changes nothing.
    void select(std::int32_t row, std::int32_t col);

    // Design colours.
    Colour BackColorFixed { syscolour::ButtonFace };
    Colour ForeColorFixed { syscolour::ButtonText };
    Colour BackColorSel { syscolour::Highlight };
    Colour ForeColorSel { syscolour::HighlightText };
    Colour BackColorBkg { Rgb(128, 128, 128) };
    Colour GridColor { Rgb(192, 192, 192) };
    Colour GridColorFixed { Rgb(0, 0, 0) };

private:
    struct Cell {
        SharedText text;
        CellAlign align { CellAlign::General };
    };
    Cell& cell(std::int32_t row, std::int32_t col) { return m_cells[static_cast<std::size_t>(row * m_cols + col)]; }
    const Cell& cell(std::int32_t row, std::int32_t col) const { return m_cells[static_cast<std::size_t>(row * m_cols + col)]; }
    void reshape(std::int32_t rows, std::int32_t cols);
    void cell_changed();

    std::int32_t m_rows { 0 }, m_cols { 0 };
    std::int32_t m_fixed_rows { 1 }, m_fixed_cols { 1 };
    std::int32_t m_row { 1 }, m_col { 1 };
    std::vector<Cell> m_cells;
    std::vector<Twips> m_col_widths, m_row_heights;
    float m_height { 0 };
    std::int32_t m_focus_rect { 1 };
    std::int32_t m_highlight { 1 };
};

} // namespace rt
