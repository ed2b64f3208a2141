/*
 * Runs the Progress window: a summary, a chart, the table of facts and a list of drills, with
 * export and forget. open_on makes the window on first use, and closing only hides it. read_record
 * loads the file and the session's drills into m_history, and show_record fills the controls from
 * that. The chart and the list pull their content from m_history when they paint, so a change of
 * it must be followed by a repaint. A new choice of length needs show_record alone, without
 * reading the file again.
 */
#include "progresswindow.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "displaylist.h"
#include "factsview.h"
#include "progress/facts.h"
#include "progress/reading.h"
#include "progress/theme.h"
#include "record/store.h"
#include "text.h"
#include "windowproc.h"

namespace {

constexpr const wchar_t* window_class = L"NumoraProgress";
constexpr const wchar_t* chart_class = L"NumoraChart";
enum : int { id_length = 101, id_facts, id_drills, id_export, id_forget, id_close };

progress::Rgb rgb(COLORREF c) { return { GetRValue(c), GetGValue(c), GetBValue(c) }; }

// Read from the system at each call, so a changed theme or contrast setting shows at the next
// repaint. If the contrast setting cannot be read, it counts as off.
const progress::Palette& colours()
{
    HIGHCONTRASTW contrast {};
    contrast.cbSize = sizeof contrast;
    const bool high = SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) && (contrast.dwFlags & HCF_HIGHCONTRASTON);
    return progress::palette(progress::theme_for(rgb(GetSysColor(COLOR_WINDOW)), rgb(GetSysColor(COLOR_WINDOWTEXT)), high));
}

progress::Moment now()
{
    const std::time_t utc = std::time(nullptr);
    TIME_ZONE_INFORMATION zone {};
    const DWORD kind = GetTimeZoneInformation(&zone);
    // Windows gives the minutes to add to local time to reach UTC, so the sign is turned for the
    // offset: a Bias of -60 with a DaylightBias of -60 makes -120, and so +7200 seconds.
    LONG bias = zone.Bias;
    if (kind == TIME_ZONE_ID_DAYLIGHT)
        bias += zone.DaylightBias;
    else if (kind == TIME_ZONE_ID_STANDARD)
        bias += zone.StandardBias;
    return { static_cast<std::int64_t>(utc), static_cast<std::int32_t>(-bias * 60) };
}

// The window's dots per inch (the system's, for a process that is not per-monitor aware).
int dpi_of(HWND hwnd)
{
    HDC dc = GetDC(hwnd);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(hwnd, dc);
    return dpi > 0 ? dpi : 96;
}

void set_text(HWND hwnd, const std::string& utf8) { text::set_window_text(hwnd, utf8); }

void add_column(HWND list, int index, const std::wstring& title, int width)
{
    LVCOLUMNW column {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    // The structure's field is not const because it also serves for reading a column back;
    // inserting does not write to the text.
    column.pszText = const_cast<wchar_t*>(title.c_str());
    column.cx = width;
    column.iSubItem = index;
    ListView_InsertColumn(list, index, &column);
}

} // namespace

ProgressWindow::ProgressWindow(HINSTANCE instance)
    : m_instance(instance)
{
}

ProgressWindow::~ProgressWindow()
{
    // The window goes before the font that its controls use. Its children go with it, so m_facts
    // finds its own window already destroyed when it is deleted afterwards.
    if (m_hwnd)
        DestroyWindow(m_hwnd);
    if (m_font)
        DeleteObject(m_font);
}

progress::Length ProgressWindow::length() const
{
    const LRESULT index = SendMessageW(m_length, CB_GETCURSEL, 0, 0);
    // The combo box answers -1 when nothing is chosen, which counts as Short.
    return index >= 0 && index < 3 ? progress::lengths[index] : progress::Length::Short;
}

void ProgressWindow::record_changed()
{
    // A hidden window is not kept up to date; open_on reads the record again before showing it.
    if (m_hwnd && IsWindowVisible(m_hwnd))
        read_record();
}

void ProgressWindow::open_on(progress::Length length, const std::string& trouble, std::vector<record::Drill>* session)
{
    m_write_trouble = trouble;
    // The session's drills stay the caller's: they are read at each read_record and emptied by
    // forget, so the vector must outlive this use.
    m_session = session;
    // A window already on the screen keeps its chosen length and is only brought to the front.
    if (m_hwnd && IsWindowVisible(m_hwnd)) {
        SetForegroundWindow(m_hwnd);
        return;
    }
    if (!m_hwnd)
        create();
    // Setting the choice from code sends no CBN_SELCHANGE, so the read_record that follows is what
    // shows this length.
    for (int i = 0; i < 3; ++i)
        if (progress::lengths[i] == length)
            SendMessageW(m_length, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    // Filled before it is shown, so that the window does not appear with old or empty content.
    read_record();
    ShowWindow(m_hwnd, SW_SHOW);
    SetForegroundWindow(m_hwnd);
    SetFocus(m_summary);
}

void ProgressWindow::create()
{
    register_window_class(m_instance, window_class, created_object_window_proc<ProgressWindow>, LoadIconW(m_instance, MAKEINTRESOURCEW(1)),
        nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    register_window_class(m_instance, chart_class, chart_proc);
    // The window's size at its dots per inch, as far as the screen's work area allows.
    HDC screen = GetDC(nullptr);
    const int dpi = std::max(USER_DEFAULT_SCREEN_DPI, GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    // These values stand if the system does not give the work area.
    RECT work { 0, 0, 1024, 768 };
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // At 144 DPI 1000 becomes 1500, unless the work area is narrower.
    const int width = std::min<int>(MulDiv(1000, dpi, USER_DEFAULT_SCREEN_DPI), work.right - work.left);
    const int height = std::min<int>(MulDiv(820, dpi, USER_DEFAULT_SCREEN_DPI), work.bottom - work.top);
    m_hwnd = CreateWindowExW(0, window_class, L"Progress \u2014 Numora", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, width, height,
        nullptr, nullptr, m_instance, this);
    NONCLIENTMETRICSW metrics {};
    // The system checks the structure's size and refuses the call without it.
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    m_font = CreateFontIndirectW(&metrics.lfMessageFont);
    const auto child = [&](const wchar_t* cls, const wchar_t* title, DWORD style, int id) {
        // For a child window the menu argument carries the control id, which WM_COMMAND brings
        // back in the low word of wParam. The size of 10 by 10 lasts until lay_out.
        HWND hwnd = CreateWindowExW(0, cls, title, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, m_hwnd,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), m_instance, nullptr);
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
        return hwnd;
    };
    // The summary first: the first control, and the one that takes the focus.
    m_summary = child(L"EDIT", L"", ES_READONLY | ES_MULTILINE | WS_TABSTOP, 100);
    m_length = child(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_TABSTOP, id_length);
    // Added in the order of progress::lengths, because length() and open_on use the entry's index
    // as an index into that array.
    for (progress::Length length : progress::lengths)
        SendMessageW(m_length, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text::widen(progress::length_name(length)).c_str()));
    m_notice = child(L"STATIC", L"", SS_NOPREFIX, 0);
    // The last argument reaches chart_proc in WM_NCCREATE, which is how the chart finds this
    // window.
    m_chart = CreateWindowExW(0, chart_class, L"Chart of times", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, m_hwnd, nullptr, m_instance, this);
    m_facts = std::make_unique<FactsView>(m_instance, m_hwnd, id_facts);
    m_slowest = child(L"STATIC", L"", SS_NOPREFIX, 0);
    // With LVS_OWNERDATA the list stores no rows, only their number, and asks for each text
    // through WM_NOTIFY.
    m_drills = child(WC_LISTVIEWW, L"", LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDATA | WS_TABSTOP | WS_BORDER, id_drills);
    SetWindowTextW(m_drills, L"Drills, newest first");
    ListView_SetExtendedListViewStyle(m_drills, LVS_EX_FULLROWSELECT);
    // Widths at 96 DPI, one for each of the core's drill columns; a new column needs an entry here
    // and in the cells of the WM_NOTIFY case.
    const int widths[] = { 130, 70, 70, 100, 80 };
    for (std::size_t c = 0; c < progress::drill_column_count; ++c)
        add_column(m_drills, static_cast<int>(c), text::widen(progress::drill_columns[c]), MulDiv(widths[c], dpi, USER_DEFAULT_SCREEN_DPI));
    m_export = child(L"BUTTON", L"&Export CSV\u2026", BS_PUSHBUTTON | WS_TABSTOP, id_export);
    m_forget = child(L"BUTTON", L"&Forget everything\u2026", BS_PUSHBUTTON | WS_TABSTOP, id_forget);
    m_close = child(L"BUTTON", L"&Close", BS_PUSHBUTTON | WS_TABSTOP, id_close);
    // Comes last, as it moves every control made above.
    lay_out();
}

void ProgressWindow::read_record()
{
    // The session's drills go in as a copy, or an empty list when there is no session.
    progress::Reading reading
        = progress::read_record(record::default_path(), now(), m_session ? *m_session : std::vector<record::Drill> {}, m_write_trouble);
    // The list is emptied before the history is replaced and counted again after, so that its row
    // count never exceeds the drills it can ask for.
    ListView_SetItemCountEx(m_drills, 0, 0);
    m_history = progress::History(std::move(reading.drills));
    m_trouble = reading.trouble;
    m_detail = std::move(reading.detail);
    ListView_SetItemCountEx(m_drills, static_cast<int>(m_history.drills().size()), 0);
    show_record();
}

void ProgressWindow::show_record()
{
    // One moment and one palette serve the whole pass, so the summary, the table and its colours
    // agree with each other.
    const progress::Moment moment = now();
    set_text(m_summary, m_history.empty() ? progress::empty_state : progress::summary(m_history, length(), moment));
    const std::string notice = progress::notice(m_trouble, m_detail);
    set_text(m_notice, notice);
    ShowWindow(m_notice, notice.empty() ? SW_HIDE : SW_SHOW);
    const progress::Palette& palette = colours();
    const progress::FactTable table = progress::fact_table(m_history, moment, palette);
    m_facts->show(table, palette);
    set_text(m_slowest, progress::slowest_words(table));
    // With no drills there is nothing to export or forget.
    EnableWindow(m_export, !m_history.empty());
    EnableWindow(m_forget, !m_history.empty());
    InvalidateRect(m_chart, nullptr, FALSE);
    InvalidateRect(m_drills, nullptr, TRUE);
}

void ProgressWindow::lay_out()
{
    RECT client;
    GetClientRect(m_hwnd, &client);
    const int dpi = dpi_of(m_hwnd);
    // Scales a length given for 96 DPI: 12 becomes 18 at 144.
    const auto px = [dpi](int logical) { return MulDiv(logical, dpi, 96); };
    const int width = client.right - px(24), left = px(12);
    int y = px(12);
    MoveWindow(m_summary, left, y, width, px(40), TRUE);
    y += px(44);
    // For a drop-down list the height includes the opened list, so 200 does not mean a control
    // that tall.
    MoveWindow(m_length, left, y, px(120), px(200), TRUE);
    MoveWindow(m_notice, left + px(130), y, width - px(130), px(24), TRUE);
    y += px(32);
    // The table of facts at the size of the core's picture, the slowest sums under it.
    const SIZE facts = m_facts->size();
    // The lower part is as tall as the table with the slowest sums under it, but at least 300.
    const int lower = std::max<int>(px(300), facts.cy + px(32)), buttons = px(36);
    // The chart takes the height that is left, but at least 140. At 96 DPI with a client height of
    // 780 and a table 250 high, y is 88 and lower 300, so the chart gets 780 - 88 - 300 - 36 - 12
    // = 344.
    const int chart_height = std::max(px(140), static_cast<int>(client.bottom) - y - lower - buttons - px(12));
    MoveWindow(m_chart, left, y, width, chart_height, TRUE);
    y += chart_height + px(8);
    const int facts_width = facts.cx;
    MoveWindow(m_facts->hwnd(), left, y, facts.cx, facts.cy, TRUE);
    MoveWindow(m_slowest, left, y + facts.cy + px(4), facts_width, px(24), TRUE);
    // The list takes the width to the right of the table.
    MoveWindow(m_drills, left + facts_width + px(12), y, width - facts_width - px(12), lower, TRUE);
    y += lower + px(8);
    MoveWindow(m_export, left, y, px(120), px(28), TRUE);
    MoveWindow(m_forget, left + px(128), y, px(150), px(28), TRUE);
    MoveWindow(m_close, left + width - px(90), y, px(90), px(28), TRUE);
}

progress::DisplayList ProgressWindow::chart_picture(HWND chart, const RECT& client) const
{
    // Divided as a floating-point number, since 120 DPI is a scale of 1.25 and not 1.
    const double scale = dpi_of(chart) / 96.0;
    return progress::chart(m_history, length(), client.right, client.bottom, scale, colours());
}

void ProgressWindow::export_csv()
{
    // The dialog reads the suggested name from this buffer and writes the chosen path into it. It
    // starts as zeros, so the copied name is terminated; the name has to be shorter than MAX_PATH.
    wchar_t path[MAX_PATH] {};
    const std::wstring suggested = text::widen(progress::export_file_name);
    std::copy(suggested.begin(), suggested.end(), path);
    const std::wstring title = text::widen(progress::export_title);
    OPENFILENAMEW dialog {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = m_hwnd;
    // Pairs of label and pattern, each ended by a null; the literal's own terminator makes the
    // second null that closes the list.
    dialog.lpstrFilter = L"CSV files (*.csv)\0*.csv\0All files\0*.*\0";
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrDefExt = L"csv";
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    // Cancelling the dialog ends here, before anything is written.
    if (!GetSaveFileNameW(&dialog))
        return;
    const std::string to = text::narrow(path);
    // The export writes two files, and the second path is derived from the one chosen.
    const std::string answers = progress::answers_path(to);
    if (const auto error = progress::export_record(record::default_path(), to, answers))
        MessageBoxW(m_hwnd, text::widen(progress::export_failed(*error)).c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
    else
        MessageBoxW(m_hwnd, text::widen(progress::exported(to, answers)).c_str(), title.c_str(), MB_OK);
}

void ProgressWindow::forget()
{
    // MB_DEFBUTTON2 makes Cancel the default, so pressing Enter at once forgets nothing.
    if (MessageBoxW(m_hwnd, L"Forget every drill? The whole record of your sheets is removed from this computer, and cannot be brought back.",
            L"Forget everything", MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2)
        != IDOK)
        return;
    // read_record passes the session's drills along with the file, so they have to go too or they
    // would come back into view.
    if (m_session)
        m_session->clear();
    // on_forgotten is called only when the record was emptied and a handler is set; a failure is
    // shown to the player instead.
    if (const auto error = progress::forget_record(record::default_path()))
        MessageBoxW(m_hwnd, text::widen("The record could not be emptied: " + *error + ".").c_str(), L"Forget everything", MB_OK | MB_ICONWARNING);
    else if (on_forgotten)
        on_forgotten();
    // Done after a failure too, so the window shows what the file still holds.
    read_record();
}

LRESULT CALLBACK ProgressWindow::chart_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE brings the pointer given to CreateWindowExW. Messages that arrive before it find
    // null, hence the check of self before painting.
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_PAINT && self) {
        display::paint_window(hwnd, [&](const RECT& client) { return self->chart_picture(hwnd, client); });
        return 0;
    }
    if (message == WM_ERASEBKGND)
        return 1;
    // The chart is drawn to fit the client area, so a new size needs the whole of it painted
    // again, not just the uncovered strip.
    if (message == WM_SIZE)
        InvalidateRect(hwnd, nullptr, FALSE);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT ProgressWindow::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        lay_out();
        return 0;
    case WM_ACTIVATE:
        // Coming back to the window reads the file again, so drills recorded meanwhile appear.
        if (LOWORD(wParam) != WA_INACTIVE && IsWindowVisible(m_hwnd))
            read_record();
        break;
    // With lParam set, wParam is the window to focus; otherwise a nonzero wParam asks for the
    // previous control and zero for the next.
    case WM_NEXTDLGCTL: {
        // The summary, a multi-line edit control, takes Tab itself and asks its parent for the
        // next control, as it asks a dialog box: without this, Tab never left it.
        HWND next = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(m_hwnd, GetFocus(), wParam != 0);
        if (next)
            SetFocus(next);
        return 0;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case id_length:
            if (HIWORD(wParam) == CBN_SELCHANGE)
                show_record();
            return 0;
        case id_export:
            export_csv();
            return 0;
        case id_forget:
            forget();
            return 0;
        case id_close:
        // IDCANCEL is the command that the dialog manager sends for Escape, so Escape hides the
        // window as the button does.
        case IDCANCEL:
            ShowWindow(m_hwnd, SW_HIDE);
            return 0;
        default:
            break;
        }
        break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->hwndFrom == m_drills && header->code == LVN_GETDISPINFOW) {
            auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
            const auto row = static_cast<std::size_t>(info->item.iItem);
            // The row is checked against the history because the list may ask for one that is no
            // longer there; it then gets no text.
            if ((info->item.mask & LVIF_TEXT) && row < m_history.drills().size()) {
                const progress::DrillRow drill = progress::drill_row(m_history, row);
                const std::string* cells[] = { &drill.when, &drill.length, &drill.seconds, &drill.wrong, &drill.done };
                // The list reads the text after this handler returns, so the buffer must outlive
                // the call; static keeps it until the next request replaces it.
                static std::wstring buffer;
                // The order of cells is the order of the columns, and an index above 4 gives the
                // last one.
                buffer = text::widen(*cells[std::min(info->item.iSubItem, 4)]);
                info->item.pszText = buffer.data();
            }
            return 0;
        }
        break;
    }
    case WM_CLOSE:
        // The default handling would destroy the window; hiding keeps its controls and chosen size
        // for the next opening.
        ShowWindow(m_hwnd, SW_HIDE);
        return 0;
    case WM_DESTROY:
        // Tells the destructor that there is no window left to destroy.
        m_hwnd = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}
