#include "window.h"

#include <commctrl.h> // SetWindowSubclass
#include <imm.h> // ImmAssociateContextEx
#include <oleacc.h> // ROLE_SYSTEM_ALERT

#include <algorithm>
#include <exception>

#include "accessible.h"
#include "beep.h"
#include "present/accessible.h"
#include "present/look.h"
#include "present/input.h"
#include "runtime/commandbutton.h"
#include "runtime/flexgrid.h"
#include "runtime/frame.h"
#include "runtime/label.h"
#include "runtime/optionbutton.h"
#include "runtime/picturebox.h"
#include "runtime/textbox.h"
#include "text.h"
#include "windowproc.h"

namespace {

// The window menu's command for the Progress window (below 0xF000, a multiple of 16).
constexpr UINT progress_command = 0x0100;

constexpr wchar_t window_class[] = L"Numora";
constexpr wchar_t picture_class[] = L"NumoraPicture";
constexpr DWORD window_style = WS_OVERLAPPEDWINDOW;
constexpr DWORD window_ex_style = 0;
constexpr UINT_PTR ticker_id = 1;
constexpr UINT_PTR subclass_id = 1;
constexpr int first_control_id = 100;

// Functions of newer systems, looked up at run time so that the program starts where they are
// missing. The cast through void (*)() is the one that the compiler accepts for any function.
template <class F>
F user32_function(const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

int dpi_of(HWND hwnd)
{
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto get_dpi_for_window = user32_function<GetDpiForWindowFn>("GetDpiForWindow");
    if (get_dpi_for_window)
        if (const UINT dpi = get_dpi_for_window(hwnd))
            return static_cast<int>(dpi);
    // Before per-monitor DPI there is one DPI for the whole desktop.
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

void adjust_window_rect(RECT& rect, int dpi)
{
    using AdjustFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjust_for_dpi = user32_function<AdjustFn>("AdjustWindowRectExForDpi");
    if (adjust_for_dpi)
        adjust_for_dpi(&rect, window_style, FALSE, window_ex_style, static_cast<UINT>(dpi));
    else
        AdjustWindowRectEx(&rect, window_style, FALSE, window_ex_style);
}

// The style bits of a text's horizontal alignment.
DWORD horizontal(present::TextAlign align, DWORD left, DWORD centre, DWORD right)
{
    switch (align.h) {
    case present::HAlign::Left:
        return left;
    case present::HAlign::Centre:
        return centre;
    case present::HAlign::Right:
        return right;
    }
    return left;
}

} // namespace

Window::Window(HINSTANCE instance)
    : m_instance(instance)
    , m_pictures(instance)
{
    INITCOMMONCONTROLSEX controls { sizeof controls, ICC_STANDARD_CLASSES };
    InitCommonControlsEx(&controls);
}

Window::~Window()
{
    m_natives.clear();
    if (m_hwnd) {
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
}

// ---- Creation and layout ----

void Window::show(rt::Form& form, int show_command)
{
    m_form = &form;
    m_narrator.emplace(form);
    if (!form.ended()) {
        create_window(show_command);
        return;
    }
    if (m_startup_error)
        MessageBoxW(nullptr, text::widen(*m_startup_error).c_str(), text::widen(form.Caption()).c_str(), MB_OK | MB_ICONERROR);
    end();
}

void Window::create_window(int show_command)
{
    // One window per process: the classes are registered with it.
    register_window_class(m_instance, window_class, object_window_proc<Window>,
        m_pictures.shared_icon(m_form->icon, GetSystemMetrics(SM_CXICON)),
        m_pictures.shared_icon(m_form->icon, GetSystemMetrics(SM_CXSMICON)));
    register_window_class(m_instance, picture_class, picture_proc);

    // Made hidden at a guessed size, then sized for the DPI of the monitor it landed on.
    const SIZE guess = outer_size(USER_DEFAULT_SCREEN_DPI);
    CreateWindowExW(window_ex_style, window_class, text::widen(m_form->Caption()).c_str(), window_style, CW_USEDEFAULT,
        CW_USEDEFAULT, guess.cx, guess.cy, nullptr, nullptr, m_instance, this);
    if (!m_hwnd) {
        m_exit_status = 1;
        PostQuitMessage(m_exit_status);
        return;
    }
    // The window menu, where desktop programs add their own items, offers the Progress window.
    if (HMENU menu = GetSystemMenu(m_hwnd, FALSE)) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, progress_command, L"&Progress\u2026\tF2");
    }
    m_gdi.set_dpi(dpi_of(m_hwnd));
    const SIZE outer = outer_size(m_gdi.dpi());
    SetWindowPos(m_hwnd, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_ticker.attach(m_hwnd, ticker_id);

    for (rt::Control* control : m_form->controls())
        create_native(*control);
    // A frame lies beneath the controls drawn in it.
    for (const auto& native : m_natives)
        if (native->model->kind() == rt::Kind::Frame)
            SetWindowPos(native->hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    layout();
    refresh_dirty();
    give_native_focus();
    m_ticker.schedule(m_form->next_due());
    ShowWindow(m_hwnd, show_command);
    UpdateWindow(m_hwnd);
    m_record.start();
}

void Window::create_native(rt::Control& control)
{
    auto native = std::make_unique<Native>();
    native->model = &control;
    const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(first_control_id + m_natives.size()));
    constexpr DWORD child = WS_CHILD | WS_CLIPSIBLINGS;
    const wchar_t* window_class_name = nullptr;
    DWORD style = child, ex_style = 0;
    switch (control.kind()) {
    case rt::Kind::CommandButton:
        window_class_name = WC_BUTTONW;
        style |= BS_PUSHBUTTON;
        break;
    case rt::Kind::OptionButton:
        window_class_name = WC_BUTTONW;
        style |= BS_RADIOBUTTON;
        break;
    case rt::Kind::Frame:
        window_class_name = WC_BUTTONW;
        style |= BS_GROUPBOX;
        break;
    case rt::Kind::Label:
        window_class_name = WC_STATICW;
        // A STATIC control's text sits at its top, as a label's does.
        style |= SS_NOPREFIX | horizontal(present::label_alignment(static_cast<rt::Label&>(control)), SS_LEFT, SS_CENTER, SS_RIGHT);
        break;
    case rt::Kind::TextBox:
        window_class_name = WC_EDITW;
        // A single-line EDIT control centres its line vertically, as an entry box's text is.
        style |= ES_AUTOHSCROLL | horizontal(present::entry_alignment(static_cast<rt::TextBox&>(control)), ES_LEFT, ES_CENTER, ES_RIGHT);
        ex_style = WS_EX_CLIENTEDGE;
        break;
    case rt::Kind::PictureBox:
        window_class_name = picture_class;
        break;
    case rt::Kind::Grid:
        native->sheet = std::make_unique<SheetView>(m_instance, m_hwnd, static_cast<rt::FlexGrid&>(control), m_gdi,
            [this, &grid = static_cast<rt::FlexGrid&>(control)](std::int32_t row, std::int32_t col) {
                feed([&] { m_form->grid_click(grid, row, col); });
            });
        native->hwnd = native->sheet->hwnd();
        break;
    case rt::Kind::Timer:
        return; // the ticker keeps the time; a timer has no window
    }
    if (window_class_name) {
        native->hwnd
            = CreateWindowExW(ex_style, window_class_name, L"", style, 0, 0, 0, 0, m_hwnd, id, m_instance, this);
        if (control.kind() != rt::Kind::PictureBox)
            SetWindowSubclass(native->hwnd, control_proc, subclass_id, reinterpret_cast<DWORD_PTR>(this));
    }
    // A text box holds text of any length; the EDIT control's own limit is 32,767 characters.
    if (control.kind() == rt::Kind::TextBox)
        SendMessageW(native->hwnd, EM_SETLIMITTEXT, 0, 0);
    if (control.kind() == rt::Kind::TextBox && static_cast<rt::TextBox&>(control).input_method_off)
        ImmAssociateContextEx(native->hwnd, nullptr, 0);
    m_natives.push_back(std::move(native));
}

SIZE Window::outer_size(int dpi) const
{
    const present::Rect client = present::client_rect(*m_form, { dpi, dpi });
    RECT rect { 0, 0, client.width, client.height };
    adjust_window_rect(rect, dpi);
    return { rect.right - rect.left, rect.bottom - rect.top };
}

void Window::layout()
{
    for (const auto& native : m_natives) {
        const rt::Control& c = *native->model;
        const present::Rect r = present::window_rect(c, dpi());
        if (native->sheet)
            native->sheet->place(r.left, r.top);
        else
            SetWindowPos(native->hwnd, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(native->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_gdi.font(c.font)), TRUE);
        // The font resets an EDIT control's margins to its own; where the entry box's text starts
        // is the layer's: past the client edge and the one pixel that the control keeps itself.
        if (c.kind() == rt::Kind::TextBox) {
            const int margin = std::max(0, present::entry_text_inset(dpi()) - GetSystemMetrics(SM_CXEDGE) - 1);
            SendMessageW(native->hwnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(margin, margin));
        }
        native->dirty = true;
    }
}

// ---- Rendering ----

void Window::refresh(Native& native)
{
    native.dirty = false;
    if (native.sheet) {
        native.sheet->refresh();
        return;
    }
    rt::Control& c = *native.model;
    HWND hwnd = native.hwnd;
    switch (c.kind()) {
    case rt::Kind::CommandButton:
        text::set_window_text(hwnd, static_cast<rt::CommandButton&>(c).Caption());
        break;
    case rt::Kind::OptionButton: {
        auto& option = static_cast<rt::OptionButton&>(c);
        text::set_window_text(hwnd, option.Caption());
        SendMessageW(hwnd, BM_SETCHECK, option.Value() ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
    }
    case rt::Kind::Frame:
        text::set_window_text(hwnd, static_cast<rt::Frame&>(c).Caption());
        break;
    case rt::Kind::Label:
        text::set_window_text(hwnd, static_cast<rt::Label&>(c).Caption());
        break;
    case rt::Kind::TextBox: {
        const present::EntryView view = present::entry_view(static_cast<rt::TextBox&>(c));
        if (text::set_window_text(hwnd, view.text))
            SendMessageW(hwnd, EM_SETSEL, view.caret(), static_cast<LPARAM>(view.caret()));
        break;
    }
    case rt::Kind::PictureBox:
        InvalidateRect(hwnd, nullptr, TRUE);
        accessible::set_name(hwnd, m_narrator->sign_name(c));
        break;
    case rt::Kind::Grid:
    case rt::Kind::Timer:
        break;
    }
    const bool enabled = c.usable();
    if ((IsWindowEnabled(hwnd) != FALSE) != enabled)
        EnableWindow(hwnd, enabled);
    const bool visible = c.shown();
    if (((GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0) != visible)
        ShowWindow(hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

void Window::refresh_dirty()
{
    ++m_busy;
    for (const auto& native : m_natives)
        if (native->dirty)
            refresh(*native);
    --m_busy;
}

void Window::give_native_focus()
{
    Native* native = native_of(m_form->focused());
    HWND target = native ? native->hwnd : m_hwnd;
    if (!target || GetFocus() == target)
        return;
    ++m_busy;
    SetFocus(target);
    --m_busy;
}

void Window::end()
{
    m_ticker.stop();
    if (m_hwnd)
        DestroyWindow(m_hwnd); // WM_DESTROY posts the quit message
    else
        PostQuitMessage(m_exit_status);
}

void Window::paint_picture(Native& native, HDC dc)
{
    RECT client;
    GetClientRect(native.hwnd, &client);
    FillRect(dc, &client, m_gdi.brush(native.model->BackColor));
    const auto& box = static_cast<const rt::PictureBox&>(*native.model);
    const present::PictureDrawing drawing = present::picture_drawing(box, dpi());
    const present::Rect& image = drawing.image;
    IntersectClipRect(dc, drawing.clip.left, drawing.clip.top, drawing.clip.right(), drawing.clip.bottom());
    if (HICON icon = m_pictures.icon(box.picture, image.width))
        DrawIconEx(dc, image.left, image.top, icon, image.width, image.height, 0, nullptr, DI_NORMAL);
}

// ---- The form's host ----

void Window::update(const rt::Update& update)
{
    // The same moment for the record and for this session's list of drills.
    const record::WallTime now = Ticker::wall_now();
    m_record.observe(update, now);
    m_session_recorder.observe(update, now);
    // The record of start-up comes before the window exists, which renders the form whole; an
    // error of the Load event waits for show(), which tells it and never makes the window.
    if (!m_hwnd) {
        if (update.error)
            m_startup_error = update.error;
        return;
    }
    for (const auto& native : m_natives)
        if (present::restyled(update, *native->model))
            native->dirty = true;
    for (const rt::CellChange& cell : update.cells)
        if (Native* native = native_of(cell.grid))
            native->dirty = true;
    // The sign's meaning: a refused key or a wrong answer names it anew, and alerts. The record's
    // best times, read on the record's own thread, reach the narrator before a sheet ends that
    // is compared with them.
    if (const auto best = m_record.writer().take_best_times())
        m_narrator->record_read(*best);
    const present::Narration narration = m_narrator->narrate(update);
    for (const auto& native : m_natives)
        if (native->model->kind() == rt::Kind::PictureBox && (narration.alerted || narration.sign_renamed))
            native->dirty = true;
    // The sheet's accessible name follows its current cell, its look the form's focus.
    for (const auto& native : m_natives)
        if (native->sheet && (update.current || update.focus_moved))
            native->dirty = true;
    refresh_dirty();
    if (narration.alerted)
        for (const auto& native : m_natives)
            if (native->model->kind() == rt::Kind::PictureBox && native->model->shown())
                accessible::alert(native->hwnd);
    if (update.error) {
        ++m_busy;
        m_ticker.stop();
        MessageBoxW(m_hwnd, text::widen(*update.error).c_str(), text::widen(m_form->Caption()).c_str(), MB_OK | MB_ICONERROR);
        --m_busy;
    }
    if (update.ended) {
        end();
        return;
    }
    if (update.focus_moved)
        give_native_focus();
    // The words go to the control that has the focus once the event is applied. They stay its
    // description until the next words, or until the focus moves: a screen reader asks for the
    // description when it comes to the event, and on a busy machine a tick of the clock, which
    // says nothing, may come first.
    if (!narration.words.empty() || update.focus_moved) {
        m_spoken = narration.words;
        m_spoken_to = m_spoken.empty() ? nullptr : GetFocus();
        if (m_spoken_to && native_of(m_spoken_to) && !accessible::notify(m_spoken_to, m_spoken))
            accessible::described(m_spoken_to);
    }
    m_ticker.schedule(update.next_due);
}

void Window::beep() { system_beep(); }

// ---- Input ----

bool Window::guarded(const std::function<void()>& call)
{
    if (m_busy || !m_form || m_form->ended())
        return false;
    ++m_busy;
    try {
        call();
    } catch (const std::exception& e) {
        // Anything but a run-time error (which the form reports itself) is a fault of the
        // program; it ends with a failing status rather than carry on in an unknown state.
        MessageBoxW(m_hwnd, text::widen(e.what()).c_str(), L"Numora", MB_OK | MB_ICONERROR);
        m_exit_status = 1;
        --m_busy;
        end();
        return false;
    }
    --m_busy;
    return true;
}

bool Window::feed(const std::function<void()>& action)
{
    bool ready = false;
    guarded([&] {
        ready = m_form->ready_for_input(m_ticker.now());
        if (ready)
            action();
    });
    return ready;
}

void Window::open_progress()
{
    if (!m_form || m_form->ended())
        return;
    if (!m_progress) {
        m_progress = std::make_unique<ProgressWindow>(m_instance);
        m_progress->on_forgotten = [this] {
            if (m_narrator)
                m_narrator->record_forgotten();
        };
    }
    // The drill window's length first: its sheet's answer rows.
    progress::Length length = progress::Length::Short;
    for (const rt::Control* control : m_form->controls())
        if (control->kind() == rt::Kind::Grid)
            length = progress::length_of_rows(static_cast<const rt::FlexGrid*>(control)->Rows() - 1).value_or(length);
    m_progress->open_on(length, m_record.writer().trouble(), &m_session);
}

bool Window::navigate(const MSG& msg)
{
    if (!m_hwnd || (msg.hwnd != m_hwnd && !IsChild(m_hwnd, msg.hwnd)) || !m_form)
        return false;
    // F2 opens the Progress window: no key that the drill's key filter takes.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_F2 && !(GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_SHIFT) & 0x8000)) {
        open_progress();
        return true;
    }
    const auto vk = static_cast<std::size_t>(msg.wParam & 0xFF);
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const present::KeyInput key = key_input(msg, held_modifiers());
        present::KeyAnswer answer;
        guarded([&] { answer = present::navigate(*m_form, key, m_ticker.now()); });
        m_taken[vk] = answer.action == present::KeyAnswer::Action::Handled;
        if (!m_taken[vk])
            m_keyboard.pressed(key);
        return m_taken[vk];
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
    {
        // The release of a key that the form took goes no further.
        const bool taken = m_taken[vk];
        m_taken[vk] = false;
        return taken;
    }
    default:
        return false;
    }
}

int Window::run()
{
    MSG msg {};
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) != 0 && got != -1) {
        if (navigate(msg))
            continue;
        // The Progress window is no form: the dialog manager walks its controls.
        if (m_progress && m_progress->hwnd() && IsDialogMessageW(m_progress->hwnd(), &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return got == 0 ? static_cast<int>(msg.wParam) : 1;
}

// ---- Window procedures ----

Window::Native* Window::native_of(HWND hwnd)
{
    for (const auto& native : m_natives)
        if (native->hwnd == hwnd)
            return native.get();
    return nullptr;
}

Window::Native* Window::native_of(const rt::Control* control)
{
    for (const auto& native : m_natives)
        if (native->model == control)
            return native.get();
    return nullptr;
}

LRESULT Window::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(m_hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, m_gdi.brush(m_form->BackColor));
        return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
        if (const LRESULT brush = colour_control(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)))
            return brush;
        break;
    case WM_COMMAND:
        if (Native* native = native_of(reinterpret_cast<HWND>(lParam)))
            return handle_command(*native, HIWORD(wParam));
        break;
    case WM_TIMER:
        if (wParam == ticker_id) {
            guarded([this] {
                const present::TimerAnswer answer = present::timer_fired(*m_form, m_ticker.now());
                if (answer.arm && m_hwnd)
                    m_ticker.schedule(answer.due);
            });
            return 0;
        }
        break;
    case WM_ACTIVATE:
        // The form's focus outlives a switch to another program: the native focus returns to
        // it, rather than to the window itself as DefWindowProc would have it.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && m_form && !m_form->ended()) {
            give_native_focus();
            return 0;
        }
        break;
    case WM_SETFOCUS:
        // The window itself got the focus (its focused control was hidden, say): pass it on.
        if (m_form && !m_form->ended())
            if (Native* native = native_of(m_form->focused()))
                if (IsWindowVisible(native->hwnd) && IsWindowEnabled(native->hwnd))
                    give_native_focus();
        return 0;
    case WM_CLOSE:
        feed([this] { m_form->close(); });
        return 0;
    case WM_DESTROY:
        m_ticker.stop();
        m_hwnd = nullptr;
        PostQuitMessage(m_exit_status);
        return 0;
    case WM_DPICHANGED: {
        const int dpi = HIWORD(wParam);
        m_gdi.set_dpi(dpi);
        m_pictures.clear();
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        const SIZE outer = outer_size(dpi);
        SetWindowPos(m_hwnd, nullptr, suggested->left, suggested->top, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        layout();
        ++m_busy;
        for (const auto& native : m_natives)
            refresh(*native);
        --m_busy;
        InvalidateRect(m_hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == progress_command) {
            open_progress();
            return 0;
        }
        break;
    case WM_SYSCOLORCHANGE:
        for (const auto& native : m_natives)
            SendMessageW(native->hwnd, WM_SYSCOLORCHANGE, wParam, lParam);
        RedrawWindow(m_hwnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

LRESULT Window::colour_control(HWND control, HDC dc)
{
    Native* native = native_of(control);
    if (!native)
        return 0;
    const rt::Control& c = *native->model;
    SetTextColor(dc, GdiObjects::colour(c.ForeColor));
    SetBkColor(dc, GdiObjects::colour(c.BackColor));
    return reinterpret_cast<LRESULT>(m_gdi.brush(c.BackColor));
}

LRESULT Window::handle_command(Native& native, UINT code)
{
    rt::Control& c = *native.model;
    switch (c.kind()) {
    case rt::Kind::CommandButton:
    case rt::Kind::OptionButton:
        // A double click is two clicks; an option button reports the second as a double click.
        if (code == BN_CLICKED || code == BN_DOUBLECLICKED)
            feed([&] { m_form->click(c); });
        return 0;
    case rt::Kind::TextBox:
        if (code == EN_CHANGE && !m_busy) {
            std::string typed = text::narrow(text::window_text(native.hwnd));
            feed([&] { m_form->edit(static_cast<rt::TextBox&>(c), std::move(typed)); });
        }
        return 0;
    default:
        return 0;
    }
}

LRESULT CALLBACK Window::control_proc(
    HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self_data)
{
    auto* self = reinterpret_cast<Window*>(self_data);
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(hwnd, control_proc, subclass_id);
    else if (Native* native = self->native_of(hwnd))
        return self->handle_control(*native, message, wParam, lParam);
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT Window::handle_control(Native& native, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = native.hwnd;
    switch (message) {
    case WM_SETFOCUS: {
        // The player put the focus here (a click into the entry box, a press on a button);
        // the form hears of it once the control has handled its own part.
        const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        bool back = false;
        if (!m_busy)
            guarded([&] { back = present::focus_moved(*m_form, *native.model, m_ticker.now()); });
        if (back && m_form && !m_form->ended())
            give_native_focus();
        return result;
    }
    case WM_GETOBJECT: {
        // The standard object of a control, named and described as every front-end names and
        // describes it; the control that has the focus is described by the narrator's last
        // words until its next words or a move of the focus, so that a screen reader says them.
        const rt::Control& control = *native.model;
        accessible::Annotation annotation;
        if (control.kind() == rt::Kind::TextBox)
            annotation.name = [this, &control] { return present::name_of(*m_form, control); };
        if (present::role_of(control) == present::Role::StatusBar)
            annotation.role = ROLE_SYSTEM_STATUSBAR;
        annotation.description = [this, &native] {
            if (native.hwnd == m_spoken_to && !m_spoken.empty())
                return m_spoken;
            return present::description_of(*m_form, *native.model);
        };
        if (const LRESULT object = accessible::get_object(hwnd, wParam, lParam, std::move(annotation)))
            return object;
        break;
    }
    case WM_CHAR: {
        if (native.model->kind() != rt::Kind::TextBox)
            break;
        // No character reaches the box but through its KeyPress: none while the form is busy.
        if (m_busy)
            return 0;
        const auto key = m_keyboard.typed(static_cast<wchar_t>(wParam), lParam, held_modifiers());
        if (!key)
            return 0;
        present::KeyAnswer answer { present::KeyAnswer::Action::Discard, {} };
        auto& box = static_cast<rt::TextBox&>(*native.model);
        guarded([&] { answer = present::type(*m_form, box, *key, m_ticker.now()); });
        if (!IsWindow(hwnd))
            return 0;
        switch (answer.action) {
        case present::KeyAnswer::Action::Native:
            // The very units typed.
            for (wchar_t unit : text::widen(key->text))
                DefSubclassProc(hwnd, WM_CHAR, unit, lParam);
            return 0;
        case present::KeyAnswer::Action::Replace:
            for (wchar_t unit : text::widen(answer.text))
                DefSubclassProc(hwnd, WM_CHAR, unit, lParam);
            return 0;
        case present::KeyAnswer::Action::Discard:
        case present::KeyAnswer::Action::Handled:
            return 0;
        }
        return 0;
    }
    default:
        break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Window::picture_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    Native* native = self ? self->native_of(hwnd) : nullptr;
    switch (message) {
    case WM_GETOBJECT:
        if (native) {
            const rt::Control& sign = *native->model;
            if (const LRESULT object = accessible::get_object(hwnd, wParam, lParam, ROLE_SYSTEM_ALERT,
                    [self, &sign] { return self->m_narrator->sign_name(sign); }))
                return object;
        }
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        if (native) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            self->paint_picture(*native, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
