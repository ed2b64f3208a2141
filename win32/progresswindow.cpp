#include "progresswindow.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "progress/facts.h"
#include "progress/reading.h"
#include "progress/theme.h"
#include "record/store.h"
#include "text.h"

namespace {

constexpr const wchar_t* window_class = L"NumoraProgress";
constexpr const wchar_t* chart_class = L"NumoraChart";
enum : int { id_length = 101, id_facts, id_drills, id_export, id_forget, id_close };

COLORREF colour(progress::Rgb c) { return RGB(c.r, c.g, c.b); }
progress::Rgb rgb(COLORREF c) { return { GetRValue(c), GetGValue(c), GetBValue(c) }; }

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
    if (m_hwnd)
        DestroyWindow(m_hwnd);
    if (m_font)
        DeleteObject(m_font);
}

progress::Length ProgressWindow::length() const
{
    const LRESULT index = SendMessageW(m_length, CB_GETCURSEL, 0, 0);
    return index >= 0 && index < 3 ? progress::lengths[index] : progress::Length::Short;
}

void ProgressWindow::record_changed()
{
    if (m_hwnd && IsWindowVisible(m_hwnd))
        read_record();
}

void ProgressWindow::open_on(progress::Length length, const std::string& trouble, std::vector<record::Drill>* session)
{
    m_write_trouble = trouble;
    m_session = session;
    if (m_hwnd && IsWindowVisible(m_hwnd)) {
        SetForegroundWindow(m_hwnd);
        return;
    }
    if (!m_hwnd)
        create();
    for (int i = 0; i < 3; ++i)
        if (progress::lengths[i] == length)
            SendMessageW(m_length, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    read_record();
    ShowWindow(m_hwnd, SW_SHOW);
    SetForegroundWindow(m_hwnd);
    SetFocus(m_summary);
}

void ProgressWindow::create()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = window_proc;
        wc.hInstance = m_instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = window_class;
        wc.hIcon = LoadIconW(m_instance, MAKEINTRESOURCEW(1));
        RegisterClassExW(&wc);
        WNDCLASSEXW chart {};
        chart.cbSize = sizeof chart;
        chart.lpfnWndProc = chart_proc;
        chart.hInstance = m_instance;
        chart.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        chart.lpszClassName = chart_class;
        RegisterClassExW(&chart);
    }
    m_hwnd = CreateWindowExW(0, window_class, L"Progress \u2014 Numora", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 980, 760,
        nullptr, nullptr, m_instance, this);
    NONCLIENTMETRICSW metrics {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    m_font = CreateFontIndirectW(&metrics.lfMessageFont);
    const auto child = [&](const wchar_t* cls, const wchar_t* title, DWORD style, int id) {
        HWND hwnd = CreateWindowExW(0, cls, title, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, m_hwnd,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), m_instance, nullptr);
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
        return hwnd;
    };
    // The summary first: the first control, and the one that takes the focus.
    m_summary = child(L"EDIT", L"", ES_READONLY | ES_MULTILINE | WS_TABSTOP, 100);
    m_length = child(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_TABSTOP, id_length);
    for (progress::Length length : progress::lengths)
        SendMessageW(m_length, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text::widen(progress::length_name(length)).c_str()));
    m_notice = child(L"STATIC", L"", SS_NOPREFIX, 0);
    m_chart = CreateWindowExW(0, chart_class, L"Chart of times", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, m_hwnd, nullptr, m_instance, this);
    m_facts = child(WC_LISTVIEWW, L"", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP | WS_BORDER, id_facts);
    ListView_SetExtendedListViewStyle(m_facts, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    SetWindowTextW(m_facts, text::widen(progress::fact_table_name).c_str());
    add_column(m_facts, 0, L"", 28);
    for (int c = 1; c <= 9; ++c)
        add_column(m_facts, c, std::to_wstring(c), 60);
    for (int r = 1; r <= 9; ++r) {
        const std::wstring row = std::to_wstring(r);
        LVITEMW item {};
        item.mask = LVIF_TEXT;
        item.iItem = r - 1;
        item.pszText = const_cast<wchar_t*>(row.c_str());
        ListView_InsertItem(m_facts, &item);
    }
    m_slowest = child(L"STATIC", L"", SS_NOPREFIX, 0);
    m_drills = child(WC_LISTVIEWW, L"", LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDATA | WS_TABSTOP | WS_BORDER, id_drills);
    SetWindowTextW(m_drills, L"Drills, newest first");
    ListView_SetExtendedListViewStyle(m_drills, LVS_EX_FULLROWSELECT);
    const int widths[] = { 130, 70, 70, 100, 80 };
    for (std::size_t c = 0; c < progress::drill_column_count; ++c)
        add_column(m_drills, static_cast<int>(c), text::widen(progress::drill_columns[c]), widths[c]);
    m_export = child(L"BUTTON", L"&Export CSV\u2026", BS_PUSHBUTTON | WS_TABSTOP, id_export);
    m_forget = child(L"BUTTON", L"&Forget everything\u2026", BS_PUSHBUTTON | WS_TABSTOP, id_forget);
    m_close = child(L"BUTTON", L"&Close", BS_PUSHBUTTON | WS_TABSTOP, id_close);
    lay_out();
}

void ProgressWindow::read_record()
{
    progress::Reading reading
        = progress::read_record(record::default_path(), now(), m_session ? *m_session : std::vector<record::Drill> {}, m_write_trouble);
    ListView_SetItemCountEx(m_drills, 0, 0);
    m_history = progress::History(std::move(reading.drills));
    m_trouble = reading.trouble;
    m_detail = std::move(reading.detail);
    ListView_SetItemCountEx(m_drills, static_cast<int>(m_history.drills().size()), 0);
    show_record();
}

void ProgressWindow::show_record()
{
    const progress::Moment moment = now();
    set_text(m_summary, m_history.empty() ? progress::empty_state : progress::summary(m_history, length(), moment));
    const std::string notice = progress::notice(m_trouble, m_detail);
    set_text(m_notice, notice);
    ShowWindow(m_notice, notice.empty() ? SW_HIDE : SW_SHOW);
    m_table = progress::fact_table(m_history, moment, colours());
    const progress::FactTable& table = m_table;
    for (int r = 1; r <= 9; ++r)
        for (int c = 1; c <= 9; ++c) {
            const progress::FactCell& cell = table.cell(r, c);
            std::wstring words = text::widen(cell.wrong_text.empty() ? cell.figure : cell.figure + " \u00b7 " + cell.wrong_text);
            ListView_SetItemText(m_facts, r - 1, c, words.data());
        }
    set_text(m_slowest, progress::slowest_words(table));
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
    const auto px = [dpi](int logical) { return MulDiv(logical, dpi, 96); };
    const int width = client.right - px(24), left = px(12);
    int y = px(12);
    MoveWindow(m_summary, left, y, width, px(40), TRUE);
    y += px(44);
    MoveWindow(m_length, left, y, px(120), px(200), TRUE);
    MoveWindow(m_notice, left + px(130), y, width - px(130), px(24), TRUE);
    y += px(32);
    const int lower = px(300), buttons = px(36);
    const int chart_height = std::max(px(140), static_cast<int>(client.bottom) - y - lower - buttons - px(12));
    MoveWindow(m_chart, left, y, width, chart_height, TRUE);
    y += chart_height + px(8);
    const int facts_width = std::min(width / 2, px(28 + 9 * 60 + 24));
    MoveWindow(m_facts, left, y, facts_width, lower - px(32), TRUE);
    MoveWindow(m_slowest, left, y + lower - px(28), facts_width, px(24), TRUE);
    MoveWindow(m_drills, left + facts_width + px(12), y, width - facts_width - px(12), lower, TRUE);
    y += lower + px(8);
    MoveWindow(m_export, left, y, px(120), px(28), TRUE);
    MoveWindow(m_forget, left + px(128), y, px(150), px(28), TRUE);
    MoveWindow(m_close, left + width - px(90), y, px(90), px(28), TRUE);
}

void ProgressWindow::paint_chart(HWND chart, HDC dc)
{
    RECT r;
    GetClientRect(chart, &r);
    const double scale = dpi_of(chart) / 96.0;
    m_list = progress::chart(m_history, length(), r.right, r.bottom, scale, colours());
    HBRUSH back = CreateSolidBrush(colour(m_list.background));
    FillRect(dc, &r, back);
    DeleteObject(back);
    SetBkMode(dc, TRANSPARENT);
    for (const progress::Item& item : m_list.items) {
        if (const auto* line = std::get_if<progress::Line>(&item)) {
            LOGBRUSH brush { BS_SOLID, colour(line->colour), 0 };
            HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, std::max(1, static_cast<int>(line->width + 0.5)), &brush, 0, nullptr);
            HGDIOBJ old = SelectObject(dc, pen);
            MoveToEx(dc, static_cast<int>(line->x1), static_cast<int>(line->y1), nullptr);
            LineTo(dc, static_cast<int>(line->x2), static_cast<int>(line->y2));
            SelectObject(dc, old);
            DeleteObject(pen);
        } else if (const auto* box = std::get_if<progress::Box>(&item)) {
            HPEN pen = box->stroke ? CreatePen(PS_SOLID, std::max(1, static_cast<int>(box->stroke_width + 0.5)), colour(*box->stroke))
                                   : static_cast<HPEN>(GetStockObject(NULL_PEN));
            HBRUSH brush = box->fill ? CreateSolidBrush(colour(*box->fill)) : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
            HGDIOBJ old_pen = SelectObject(dc, pen), old_brush = SelectObject(dc, brush);
            Rectangle(dc, static_cast<int>(box->x), static_cast<int>(box->y), static_cast<int>(box->x + box->w + (box->stroke ? 0 : 1)),
                static_cast<int>(box->y + box->h + (box->stroke ? 0 : 1)));
            SelectObject(dc, old_pen);
            SelectObject(dc, old_brush);
            if (box->stroke)
                DeleteObject(pen);
            if (box->fill)
                DeleteObject(brush);
        } else if (const auto* label = std::get_if<progress::Text>(&item)) {
            HFONT font = CreateFontW(-static_cast<int>(label->size + 0.5), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Arial");
            HGDIOBJ old = SelectObject(dc, font);
            TEXTMETRICW metrics;
            GetTextMetricsW(dc, &metrics);
            SetTextColor(dc, colour(label->colour));
            SetTextAlign(dc, TA_TOP | (label->anchor == progress::Anchor::Start ? TA_LEFT : label->anchor == progress::Anchor::Middle ? TA_CENTER : TA_RIGHT));
            const std::wstring words = text::widen(label->text);
            TextOutW(dc, static_cast<int>(label->x), static_cast<int>(label->y) - metrics.tmHeight / 2, words.c_str(), static_cast<int>(words.size()));
            SelectObject(dc, old);
            DeleteObject(font);
        }
    }
}

void ProgressWindow::export_csv()
{
    wchar_t path[MAX_PATH] = L"numora-drills.csv";
    OPENFILENAMEW dialog {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = m_hwnd;
    dialog.lpstrFilter = L"CSV files (*.csv)\0*.csv\0All files\0*.*\0";
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrDefExt = L"csv";
    dialog.lpstrTitle = L"Export CSV";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    if (!GetSaveFileNameW(&dialog))
        return;
    const std::string to = text::narrow(path);
    const std::string answers = progress::answers_path(to);
    if (const auto error = progress::export_record(record::default_path(), to, answers))
        MessageBoxW(m_hwnd, text::widen("The record could not be exported: " + *error + ".").c_str(), L"Export CSV", MB_OK | MB_ICONWARNING);
    else
        MessageBoxW(m_hwnd, text::widen("The drills are in " + to + ", their answers in " + answers + ".").c_str(), L"Export CSV", MB_OK);
}

void ProgressWindow::forget()
{
    if (MessageBoxW(m_hwnd, L"Forget every drill? The whole record of your sheets is removed from this computer, and cannot be brought back.",
            L"Forget everything", MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2)
        != IDOK)
        return;
    if (m_session)
        m_session->clear();
    if (const auto error = progress::forget_record(record::default_path()))
        MessageBoxW(m_hwnd, text::widen("The record could not be emptied: " + *error + ".").c_str(), L"Forget everything", MB_OK | MB_ICONWARNING);
    else if (on_forgotten)
        on_forgotten();
    read_record();
}

LRESULT CALLBACK ProgressWindow::window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self || !self->m_hwnd)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

LRESULT CALLBACK ProgressWindow::chart_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_PAINT && self) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        self->paint_chart(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (message == WM_ERASEBKGND)
        return 1;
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
        if (LOWORD(wParam) != WA_INACTIVE && IsWindowVisible(m_hwnd))
            read_record();
        break;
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
            if ((info->item.mask & LVIF_TEXT) && row < m_history.drills().size()) {
                const progress::DrillRow drill = progress::drill_row(m_history, row);
                const std::string* cells[] = { &drill.when, &drill.length, &drill.seconds, &drill.wrong, &drill.done };
                static std::wstring buffer;
                buffer = text::widen(*cells[std::min(info->item.iSubItem, 4)]);
                info->item.pszText = buffer.data();
            }
            return 0;
        }
        if (header->hwndFrom == m_facts && header->code == NM_CUSTOMDRAW) {
            auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
            if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
                return CDRF_NOTIFYITEMDRAW;
            if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
                return CDRF_NOTIFYSUBITEMDRAW;
            if (draw->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
                const int r = static_cast<int>(draw->nmcd.dwItemSpec) + 1, c = draw->iSubItem;
                if (c >= 1 && c <= 9 && r >= 1 && r <= 9) {
                    draw->clrTextBk = colour(m_table.cell(r, c).look.back);
                    draw->clrText = colour(m_table.cell(r, c).look.fore);
                } else {
                    draw->clrTextBk = GetSysColor(COLOR_WINDOW);
                    draw->clrText = GetSysColor(COLOR_WINDOWTEXT);
                }
                return CDRF_NEWFONT;
            }
        }
        break;
    }
    case WM_CLOSE:
        ShowWindow(m_hwnd, SW_HIDE);
        return 0;
    case WM_DESTROY:
        m_hwnd = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}
