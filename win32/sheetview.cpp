/*
 * Shows a grid as a child window and turns left clicks into cells. A refresh resizes, shows or
 * hides, and invalidates the window; WM_PAINT then draws background and cells into a memory bitmap
 * and copies it over. Grid and GDI objects are held by reference and must outlive the view.
 * Geometry is computed afresh for drawing, clicks and accessibility alike, so all three follow the
 * grid's present state and DPI.
 */
#include "sheetview.h"

#include <algorithm> // std::max

#include "accessible.h"

#include <oleacc.h>

#include "gdiobjects.h"
#include "present/accessible.h"
#include "present/look.h"
#include "text.h"
#include "windowproc.h"

namespace {

constexpr wchar_t class_name[] = L"NumoraSheet";

// DT_VCENTER and DT_BOTTOM work only together with DT_SINGLELINE, and DT_NOPREFIX keeps an
// ampersand in a cell from turning into an underline. Right and Centre, for example, give both of
// these plus DT_RIGHT and DT_VCENTER.
UINT text_format(present::TextAlign align)
{
    UINT format = DT_SINGLELINE | DT_NOPREFIX;
    switch (align.h) {
    case present::HAlign::Left:
        format |= DT_LEFT;
        break;
    case present::HAlign::Centre:
        format |= DT_CENTER;
        break;
    case present::HAlign::Right:
        format |= DT_RIGHT;
        break;
    }
    switch (align.v) {
    case present::VAlign::Top:
        return format | DT_TOP;
    case present::VAlign::Centre:
        return format | DT_VCENTER;
    case present::VAlign::Bottom:
        return format | DT_BOTTOM;
    }
    return format;
}

void fill(HDC dc, RECT r, HBRUSH brush)
{
    // A cell one pixel wide leaves an inside of width 0, which is skipped here, so that only its
    // line is drawn.
    if (r.right > r.left && r.bottom > r.top)
        FillRect(dc, &r, brush);
}

} // namespace

SheetView::SheetView(HINSTANCE instance, HWND parent, const rt::FlexGrid& grid, GdiObjects& gdi, ClickHandler on_click)
    : m_grid(grid)
    , m_gdi(gdi)
    , m_on_click(std::move(on_click))
{
    register_window_class(instance, class_name, object_window_proc<SheetView>);
    // Created with no size and without WS_VISIBLE: nothing appears until refresh has sized and
    // shown it.
    m_hwnd = CreateWindowExW(0, class_name, L"Sheet", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent, nullptr,
        instance, this);
}

SheetView::~SheetView()
{
    // The parent may already have destroyed its child windows. The user data is cleared first, so
    // that messages sent during DestroyWindow find no pointer to a view that is going away.
    if (IsWindow(m_hwnd)) {
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
}

present::SheetGeometry SheetView::geometry() const { return { m_grid, { m_gdi.dpi(), m_gdi.dpi() } }; }

void SheetView::place(int x, int y)
{
    // Kept so that refresh can size the window anew at the same corner.
    m_origin = { x, y };
    const present::Rect r = present::control_rect(m_grid, { m_gdi.dpi(), m_gdi.dpi() });
    SetWindowPos(m_hwnd, nullptr, x, y, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void SheetView::refresh()
{
    place(m_origin.x, m_origin.y);
    ShowWindow(m_hwnd, m_grid.shown() ? SW_SHOWNA : SW_HIDE);
    // No erase is asked for, since paint fills the whole client area itself.
    InvalidateRect(m_hwnd, nullptr, FALSE);
    accessible::set_value(m_hwnd, present::description_of(m_grid.form(), m_grid));
}

void SheetView::paint(HDC dc, const RECT& client) const
{
    fill(dc, client, m_gdi.brush(m_grid.BackColorBkg));
    HGDIOBJ old_font = SelectObject(dc, m_gdi.font(m_grid.font));
    // Text must not paint a box of its own over the cell's fill.
    SetBkMode(dc, TRANSPARENT);
    const present::SheetGeometry sheet = geometry();
    // Both loops stop at the first row or column that starts outside the client area, which relies
    // on the tops and lefts rising with the index.
    for (std::int32_t r = 0; r < m_grid.Rows() && sheet.row_top(r) < client.bottom; ++r)
        for (std::int32_t c = 0; c < m_grid.Cols() && sheet.col_left(c) < client.right; ++c)
            draw_cell(dc, sheet, r, c);
    SelectObject(dc, old_font);
}

void SheetView::draw_cell(HDC dc, const present::SheetGeometry& sheet, std::int32_t row, std::int32_t col) const
{
    const present::Rect r = sheet.cell_rect(row, col);
    if (r.empty())
        return;
    const RECT cell { r.left, r.top, r.right(), r.bottom() };
    const present::CellLook look = present::cell_look(m_grid, row, col);

    // The last pixel column and row belong to the grid lines: a cell from 0 to 60 is filled from 0
    // to 59, and its right line is pixel 59.
    RECT inside = cell;
    --inside.right;
    --inside.bottom;
    fill(dc, inside, m_gdi.brush(look.back));
    HBRUSH line_brush = m_gdi.brush(look.line);
    fill(dc, { cell.right - 1, cell.top, cell.right, cell.bottom }, line_brush);
    fill(dc, { cell.left, cell.bottom - 1, cell.right, cell.bottom }, line_brush);

    if (!look.text.empty()) {
        RECT text_box = inside;
        // The margin comes off both sides, and the width that remains is what shown_text has to
        // fit the text to.
        InflateRect(&text_box, -sheet.text_margin(), 0);
        const std::wstring wide
            = text::widen(present::shown_text(look.text, look.align.h, text_box.right - text_box.left));
        SetTextColor(dc, GdiObjects::colour(look.fore));
        DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &text_box, text_format(look.align));
    }
    if (look.focus_frame) {
        const present::Rect f = sheet.focus_frame(row, col);
        const RECT frame { f.left, f.top, f.right(), f.bottom() };
        // The frame's dots depend on the DC's text colour, which may still be that of a cell.
        // DrawFocusRect works by XOR, so a second call on the same rectangle would erase the
        // frame.
        SetTextColor(dc, RGB(0, 0, 0));
        DrawFocusRect(dc, &frame);
    }
}

LRESULT SheetView::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETOBJECT: {
        // A table named "Sheet", its value the current cell in full, its cells its children.
        accessible::Annotation table;
        table.role = ROLE_SYSTEM_TABLE;
        // Name and value are functions, so they read the grid when asked and not when the object
        // is made.
        table.name = [this] { return present::name_of(m_grid.form(), m_grid); };
        table.value = [this] { return present::description_of(m_grid.form(), m_grid); };
        table.cells = &m_grid;
        table.screen_rect = [this](std::int32_t row, std::int32_t col) {
            const present::Rect r = geometry().cell_rect(row, col);
            POINT corner { r.left, r.top };
            ClientToScreen(m_hwnd, &corner);
            return RECT { corner.x, corner.y, corner.x + r.width, corner.y + r.height };
        };
        if (const LRESULT object = accessible::get_object(m_hwnd, wParam, lParam, std::move(table)))
            return object;
        return DefWindowProcW(m_hwnd, message, wParam, lParam);
    }
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hwnd, &ps);
        RECT client;
        GetClientRect(m_hwnd, &client);
        // Drawn off screen and copied in one go, so that a repaint never flickers.
        HDC buffer = CreateCompatibleDC(dc);
        // The bitmap is made to match the window's DC, because a new memory DC holds a monochrome
        // one. The lower bound of 1 covers an empty client area.
        HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max(1L, client.right), std::max(1L, client.bottom));
        HGDIOBJ old_bitmap = SelectObject(buffer, bitmap);
        paint(buffer, client);
        BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(buffer, old_bitmap);
        DeleteObject(bitmap);
        DeleteDC(buffer);
        EndPaint(m_hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        // The coordinates are signed: without the casts, -5 would arrive as 65531.
        const auto cell = geometry().cell_at(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        if (m_on_click)
            m_on_click(cell.row, cell.col);
        return 0;
    }
    default:
        return DefWindowProcW(m_hwnd, message, wParam, lParam);
    }
}
