#pragma once

// The sheet: a child window that paints an rt::FlexGrid. It renders the grid's state and owns
// none of it: the shape, the cell texts and alignments, the current cell and the colours come
// from the model on every paint. A mouse click is handed on as the cell under the pointer
// (-1 where there is no cell); the view never takes the keyboard focus of its own accord,
// since the form decides where a click on the grid leaves the focus.
//
// How it paints: the fixed cells (the header row and column) in BackColorFixed with
// GridColorFixed lines, the other cells in the grid's BackColor with GridColor lines, each cell
// drawing its line along its right and bottom edge. The current cell, when it is no header
// cell, is drawn in BackColorSel and ForeColorSel while HighLight asks for it (1: always,
// 2: while the grid has the focus); FocusRect 1 or 2 adds a dotted frame while the grid has the
// focus. Beyond the last column and row the grid shows BackColorBkg. Text sits as
// CellAlignment says; General puts a number at the right and other text at the left, both
// centred vertically. Cell edges are the running sums of ColWidth and RowHeight, each sum
// rounded to pixels, so that cells line up however the widths round.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "runtime/flexgrid.h"

class GdiObjects;

class SheetView {
public:
    using ClickHandler = std::function<void(std::int32_t row, std::int32_t col)>;

    SheetView(HINSTANCE instance, HWND parent, const rt::FlexGrid& grid, GdiObjects& gdi, ClickHandler on_click);
    ~SheetView();
    SheetView(const SheetView&) = delete;
    SheetView& operator=(const SheetView&) = delete;

    HWND hwnd() const { return m_hwnd; }

    // Puts the view's top left corner at (x, y) in the parent, sized from the model at the
    // GDI objects' DPI.
    void place(int x, int y);
    // Renders the model again: size, visibility, every cell, the accessible description.
    void refresh();

private:
    template <class T>
    friend LRESULT CALLBACK object_window_proc(HWND, UINT, WPARAM, LPARAM);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    void paint(HDC dc, const RECT& client) const;
    void draw_cell(HDC dc, std::int32_t row, std::int32_t col, const RECT& cell) const;
    int px(long long twips) const;
    int col_left(std::int32_t col) const;
    int row_top(std::int32_t row) const;
    SIZE size() const;
    std::optional<POINT> cell_at(int x, int y) const;

    const rt::FlexGrid& m_grid;
    GdiObjects& m_gdi;
    ClickHandler m_on_click;
    HWND m_hwnd { nullptr };
    POINT m_origin {};
};
