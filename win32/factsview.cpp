/*
 * Shows the table of facts in a child window and keeps one current cell in it. Keys and clicks end
 * in move_to, which changes m_current, asks for a repaint and raises the events that a screen
 * reader listens for. Painting, hit testing and the places given to screen readers all go through
 * grid(), so they agree at any DPI. The accessible table is shared with objects that may outlive
 * the view; its window handle is cleared when the window goes.
 */
#include "factsview.h"

#include <cmath>
#include <optional>

#include "displaylist.h"
#include "text.h"
#include "windowproc.h"

namespace {

constexpr const wchar_t* window_class = L"NumoraFacts";

int dpi_of(HWND hwnd)
{
    HDC dc = GetDC(hwnd);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(hwnd, dc);
    return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

RECT rect_of(const progress::Box& box)
{
    // The far edges are rounded from the sum, not from a rounded width, so that two cells sharing
    // an edge still meet: x 0.4 and w 10.2 end at 11, where a cell at 10.6 begins.
    return { static_cast<LONG>(std::lround(box.x)), static_cast<LONG>(std::lround(box.y)), static_cast<LONG>(std::lround(box.x + box.w)),
        static_cast<LONG>(std::lround(box.y + box.h)) };
}

// The core's move for a key, none for a key that is not the table's.
std::optional<progress::FactStep> step_of(WPARAM key, bool ctrl)
{
    using progress::FactStep;
    switch (key) {
    case VK_UP:
        return FactStep::Up;
    case VK_DOWN:
        return FactStep::Down;
    case VK_LEFT:
        return FactStep::Left;
    case VK_RIGHT:
        return FactStep::Right;
    case VK_HOME:
        return ctrl ? FactStep::First : FactStep::RowStart;
    case VK_END:
        return ctrl ? FactStep::Last : FactStep::RowEnd;
    case VK_PRIOR:
        return FactStep::ColumnStart;
    case VK_NEXT:
        return FactStep::ColumnEnd;
    // With no step, handle leaves the key to DefWindowProcW.
    default:
        return std::nullopt;
    }
}

} // namespace

FactsView::FactsView(HINSTANCE instance, HWND parent, int id)
{
    register_window_class(instance, window_class, created_object_window_proc<FactsView>);
    // The table's answers are set before the window is made, because CreateWindowExW already sends
    // messages to it. They capture this and read the members when asked, so a later show() or move
    // needs no update here.
    m_accessible = std::make_shared<accessible::Table>();
    accessible::Table& t = *m_accessible;
    t.rows = 9;
    t.cols = 9;
    t.name = [] { return std::string(progress::fact_table_name); };
    t.row_header = [](int row) { return progress::row_header_name(row); };
    t.column_header = [](int col) { return progress::column_header_name(col); };
    t.cell = [this](int row, int col) { return m_table.cell(row, col).spoken; };
    t.place = [this](int row, int col) { return rect_of(grid().place(row, col)); };
    t.current = [this] { return std::pair { m_current.row, m_current.col }; };
    t.choose = [this](int row, int col) { move_to({ row, col }); };
    // The size of 10 by 10 only holds until the owner places the window with size().
    m_hwnd = CreateWindowExW(0, window_class, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, this);
    // The window text is the table's name, for tools that read window texts.
    text::set_window_text(m_hwnd, progress::fact_table_name);
    t.window = m_hwnd;
}

FactsView::~FactsView()
{
    // A screen reader may still hold the table's objects: from now on they say that it is gone.
    m_accessible->window = nullptr;
    // WM_DESTROY sets m_hwnd to null, so a window that went down with its parent is not destroyed
    // a second time.
    if (m_hwnd)
        DestroyWindow(m_hwnd);
}

progress::FactGrid FactsView::grid() const { return progress::fact_grid(dpi_of(m_hwnd) / double(USER_DEFAULT_SCREEN_DPI)); }

SIZE FactsView::size() const
{
    // Rounded up, so that a fraction of a pixel at the right or bottom is not cut off: 300.2 needs
    // 301.
    const progress::FactGrid g = grid();
    return { static_cast<LONG>(std::ceil(g.width)), static_cast<LONG>(std::ceil(g.height)) };
}

void FactsView::show(const progress::FactTable& table, const progress::Palette& palette)
{
    // The old words are copied before m_table is replaced, since the comparison below needs both.
    const std::string before = m_table.cell(m_current.row, m_current.col).spoken;
    m_table = table;
    // Only the address is kept, so the palette must live as long as the view paints with it.
    m_palette = &palette;
    InvalidateRect(m_hwnd, nullptr, FALSE);
    if (GetFocus() == m_hwnd && m_table.cell(m_current.row, m_current.col).spoken != before)
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, m_hwnd, OBJID_CLIENT, accessible::cell_id(*m_accessible, m_current.row, m_current.col));
}

void FactsView::move_to(progress::FactPlace place)
{
    // A move to the same cell raises no event, so a screen reader does not repeat itself.
    if (place == m_current)
        return;
    m_current = place;
    InvalidateRect(m_hwnd, nullptr, FALSE);
    const long id = accessible::cell_id(*m_accessible, m_current.row, m_current.col);
    NotifyWinEvent(EVENT_OBJECT_SELECTION, m_hwnd, OBJID_CLIENT, id);
    // Without the keyboard focus the cell is selected but not announced as focused; WM_SETFOCUS
    // does that when the focus comes.
    if (GetFocus() == m_hwnd)
        announce_focus();
}

void FactsView::announce_focus() const
{
    NotifyWinEvent(EVENT_OBJECT_FOCUS, m_hwnd, OBJID_CLIENT, accessible::cell_id(*m_accessible, m_current.row, m_current.col));
}

LRESULT FactsView::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        display::paint_window(m_hwnd, [this](const RECT&) {
            // The current cell is marked only while the window has the focus, which is why
            // WM_SETFOCUS and WM_KILLFOCUS both ask for a repaint.
            const std::optional<progress::FactPlace> focus = GetFocus() == m_hwnd ? std::optional { m_current } : std::nullopt;
            return progress::fact_picture(m_table, grid(), *m_palette, focus);
        });
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased: the buffered paint covers the whole client area, and
        // erasing first would flicker.
        return 1;
    case WM_GETDLGCODE:
        // The arrow keys are the table's; Tab and the rest are the dialog manager's.
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (const auto step = step_of(wParam, GetKeyState(VK_CONTROL) & 0x8000)) {
            move_to(progress::step(m_current, *step));
            return 0;
        }
        break;
    case WM_LBUTTONDOWN: {
        // The cell first, so that the focus comes to the cell clicked, announced once.
        const auto x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        // A click that hits no cell leaves the current one alone but still brings the focus.
        if (const auto place = grid().cell_at(x, y))
            move_to(*place);
        SetFocus(m_hwnd);
        return 0;
    }
    case WM_SETFOCUS:
        InvalidateRect(m_hwnd, nullptr, FALSE);
        announce_focus();
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return 0;
    case WM_GETOBJECT:
        // Zero means that the request was not answered here, and the default handling takes it.
        if (const LRESULT object = accessible::table_object(m_accessible, wParam, lParam))
            return object;
        break;
    case WM_DESTROY:
        m_accessible->window = nullptr;
        m_hwnd = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}
