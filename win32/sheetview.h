#pragma once

// The sheet: a child window that paints an rt::FlexGrid. It renders the grid's state and owns
// none of it, and it decides nothing of how the grid looks: every cell is drawn where
// present::SheetGeometry puts it and as present::cell_look describes it, and a mouse click is
// handed on as the cell that present::SheetGeometry finds under the pointer (-1 where there is
// none). The view never takes the keyboard focus of its own accord, since the form decides
// where a click on the grid leaves the focus.

#include <windows.h>

#include <cstdint>
#include <functional>

#include "present/geometry.h"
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
    // Renders the model again: size, visibility, every cell, the accessible name.
    void refresh();

private:
    template <class T>
    friend LRESULT CALLBACK object_window_proc(HWND, UINT, WPARAM, LPARAM);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    present::SheetGeometry geometry() const;
    void paint(HDC dc, const RECT& client) const;
    void draw_cell(HDC dc, const present::SheetGeometry& sheet, std::int32_t row, std::int32_t col) const;

    const rt::FlexGrid& m_grid;
    GdiObjects& m_gdi;
    ClickHandler m_on_click;
    HWND m_hwnd { nullptr };
    POINT m_origin {};
};
