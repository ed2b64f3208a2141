#include "sheetview.h"

#include <algorithm> // std::max
#include <cmath> // std::lround
#include <string>

#include "accessible.h"
#include "gdiobjects.h"
#include "runtime/twips.h"
#include "text.h"
#include "windowproc.h"

namespace {

constexpr wchar_t class_name[] = L"NumoraSheet";

// The space between a cell's text and its left or right edge, at 96 dots per inch.
constexpr int text_margin = 2;

// Whether a cell's text reads as a number for General alignment: an optional sign, digits and
// at most one decimal point, with spaces around.
bool is_number(std::string_view s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    s = s.substr(first, s.find_last_not_of(' ') - first + 1);
    if (s.front() == '+' || s.front() == '-')
        s.remove_prefix(1);
    bool digit = false, point = false;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

UINT text_format(rt::CellAlign align, const std::string& text)
{
    using A = rt::CellAlign;
    UINT horizontal = DT_LEFT, vertical = DT_VCENTER;
    switch (align) {
    case A::LeftTop: vertical = DT_TOP; break;
    case A::LeftCenter: break;
    case A::LeftBottom: vertical = DT_BOTTOM; break;
    case A::CenterTop: horizontal = DT_CENTER; vertical = DT_TOP; break;
    case A::CenterCenter: horizontal = DT_CENTER; break;
    case A::CenterBottom: horizontal = DT_CENTER; vertical = DT_BOTTOM; break;
    case A::RightTop: horizontal = DT_RIGHT; vertical = DT_TOP; break;
    case A::RightCenter: horizontal = DT_RIGHT; break;
    case A::RightBottom: horizontal = DT_RIGHT; vertical = DT_BOTTOM; break;
    case A::General: horizontal = is_number(text) ? DT_RIGHT : DT_LEFT; break;
    }
    return horizontal | vertical | DT_SINGLELINE | DT_NOPREFIX;
}

void fill(HDC dc, RECT r, HBRUSH brush)
{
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
    m_hwnd = CreateWindowExW(0, class_name, L"Sheet", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent, nullptr,
        instance, this);
}

SheetView::~SheetView()
{
    if (IsWindow(m_hwnd)) {
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
}

int SheetView::px(long long twips) const
{
    return rt::to_pixels(static_cast<std::int32_t>(twips), m_gdi.dpi());
}

int SheetView::col_left(std::int32_t col) const
{
    long long twips = 0;
    for (std::int32_t c = 0; c < col; ++c)
        twips += m_grid.ColWidth(c);
    return px(twips);
}

int SheetView::row_top(std::int32_t row) const
{
    long long twips = 0;
    for (std::int32_t r = 0; r < row; ++r)
        twips += m_grid.RowHeight(r);
    return px(twips);
}

SIZE SheetView::size() const
{
    return { px(m_grid.geometry.width), px(std::lround(m_grid.Height())) };
}

void SheetView::place(int x, int y)
{
    m_origin = { x, y };
    const SIZE s = size();
    SetWindowPos(m_hwnd, nullptr, x, y, s.cx, s.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void SheetView::refresh()
{
    place(m_origin.x, m_origin.y);
    ShowWindow(m_hwnd, m_grid.Visible() ? SW_SHOWNA : SW_HIDE);
    InvalidateRect(m_hwnd, nullptr, FALSE);
    accessible::describe_sheet(m_hwnd, m_grid);
}

std::optional<POINT> SheetView::cell_at(int x, int y) const
{
    std::optional<POINT> cell;
    for (std::int32_t r = 0; r < m_grid.Rows() && !cell; ++r)
        if (y >= row_top(r) && y < row_top(r + 1))
            for (std::int32_t c = 0; c < m_grid.Cols() && !cell; ++c)
                if (x >= col_left(c) && x < col_left(c + 1))
                    cell = POINT { c, r };
    return cell;
}

void SheetView::paint(HDC dc, const RECT& client) const
{
    fill(dc, client, m_gdi.brush(m_grid.BackColorBkg));
    HGDIOBJ old_font = SelectObject(dc, m_gdi.font(m_grid.font));
    SetBkMode(dc, TRANSPARENT);
    for (std::int32_t r = 0; r < m_grid.Rows(); ++r) {
        const int top = row_top(r), bottom = row_top(r + 1);
        if (top >= client.bottom)
            break;
        for (std::int32_t c = 0; c < m_grid.Cols(); ++c) {
            const int left = col_left(c), right = col_left(c + 1);
            if (left >= client.right)
                break;
            if (right > left && bottom > top)
                draw_cell(dc, r, c, { left, top, right, bottom });
        }
    }
    SelectObject(dc, old_font);
}

void SheetView::draw_cell(HDC dc, std::int32_t row, std::int32_t col, const RECT& cell) const
{
    const bool fixed = m_grid.is_fixed(row, col);
    const bool focused = m_grid.has_focus();
    const bool current = row == m_grid.Row() && col == m_grid.Col();
    const bool selected = current && !fixed && (m_grid.HighLight() == 1 || (m_grid.HighLight() == 2 && focused));

    const rt::Colour back = fixed ? m_grid.BackColorFixed : selected ? m_grid.BackColorSel : m_grid.BackColor;
    const rt::Colour fore = fixed ? m_grid.ForeColorFixed : selected ? m_grid.ForeColorSel : m_grid.ForeColor;
    const rt::Colour line = fixed ? m_grid.GridColorFixed : m_grid.GridColor;

    RECT inside = cell;
    --inside.right;
    --inside.bottom;
    fill(dc, inside, m_gdi.brush(back));
    HBRUSH line_brush = m_gdi.brush(line);
    fill(dc, { cell.right - 1, cell.top, cell.right, cell.bottom }, line_brush);
    fill(dc, { cell.left, cell.bottom - 1, cell.right, cell.bottom }, line_brush);

    const std::string& content = m_grid.text_at(row, col);
    if (!content.empty()) {
        const int margin = MulDiv(text_margin, m_gdi.dpi(), USER_DEFAULT_SCREEN_DPI);
        RECT text_box = inside;
        InflateRect(&text_box, -margin, 0);
        const std::wstring wide = text::widen(content);
        SetTextColor(dc, GdiObjects::colour(fore));
        DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &text_box, text_format(m_grid.align_at(row, col), content));
    }
    if (current && focused && m_grid.FocusRect() != 0) {
        SetTextColor(dc, RGB(0, 0, 0));
        DrawFocusRect(dc, &inside);
    }
}

LRESULT SheetView::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hwnd, &ps);
        RECT client;
        GetClientRect(m_hwnd, &client);
        // Drawn off screen and copied in one go, so that a repaint never flickers.
        HDC buffer = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max(1L, client.right), std::max(1L, client.bottom));
        HGDIOBJ old_bitmap = SelectObject(buffer, bitmap);
        paint(buffer, client);
        BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
        SelectObject(buffer, old_bitmap);
        DeleteObject(bitmap);
        DeleteDC(buffer);
        EndPaint(m_hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        const auto cell = cell_at(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        if (m_on_click)
            m_on_click(cell ? cell->y : -1, cell ? cell->x : -1);
        return 0;
    }
    default:
        return DefWindowProcW(m_hwnd, message, wParam, lParam);
    }
}
