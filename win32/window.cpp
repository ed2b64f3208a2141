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
#include "present/navigation.h"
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
        style |= SS_NOPREFIX
            | (present::label_alignment(static_cast<rt::Label&>(control)).h == present::HAlign::Centre ? SS_CENTER
                                                                                                    : SS_LEFT);
        break;
    case rt::Kind::TextBox:
        window_class_name = WC_EDITW;
        style |= ES_AUTOHSCROLL
            | (present::entry_alignment(static_cast<rt::TextBox&>(control)).h == present::HAlign::Centre ? ES_CENTER
                                                                                                      : ES_LEFT);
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
    // The record of start-up comes before the window exists, which renders the form whole; an
    // error of the Load event waits for show(), which tells it and never makes the window.
    if (!m_hwnd) {
        if (update.error)
            m_startup_error = update.error;
        return;
    }
    for (const rt::ControlChange& change : update.controls) {
        if (Native* native = native_of(change.control))
            native->dirty = true;
        // A frame's visibility and availability are those of every control in it.
        if (change.has(rt::Property::Visible) || change.has(rt::Property::Enabled))
            for (const auto& native : m_natives)
                if (native->model->inside(*change.control))
                    native->dirty = true;
    }
    for (const rt::CellChange& cell : update.cells)
        if (Native* native = native_of(cell.grid))
            native->dirty = true;
    // The sign's meaning: a refused key or a wrong answer names it anew, and alerts.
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
    m_ticker.schedule(update.next_due);
}

void Window::beep() { system_beep(); }

// ---- Input ----

bool Window::feed(const std::function<void()>& action)
{
    if (m_busy || !m_form || m_form->ended())
        return false;
    ++m_busy;
    bool ready = false;
    try {
        ready = m_form->ready_for_input(m_ticker.now());
        if (ready && action)
            action();
        // A tick that WM_TIMER brought a little early raised nothing, and so no record re-armed
        // the ticker.
        if (m_hwnd && !m_form->ended())
            m_ticker.schedule(m_form->next_due());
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
    return ready;
}

bool Window::navigate(const MSG& msg)
{
    if (!m_hwnd || (msg.hwnd != m_hwnd && !IsChild(m_hwnd, msg.hwnd)))
        return false;
    const KeyMessage key = key_message(msg);
    if (!key.key || !m_form)
        return false;
    const rt::Control* focused = m_form->focused();
    if (present::move_of(*key.key, focused ? std::optional { focused->kind() } : std::nullopt) == present::Move::None)
        return false;
    // The release of a key that the form handled, and a held Space, go no further.
    if (key.up || (key.repeat && *key.key == present::Key::Space))
        return true;
    feed([&] { present::press(*m_form, *key.key); });
    return true;
}

int Window::run()
{
    MSG msg {};
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) != 0 && got != -1) {
        if (navigate(msg))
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
            // The tick itself: feed() hands the form the time, and each tick's record re-arms.
            feed(nullptr);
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
        if (!m_busy)
            feed([&] { m_form->focus(*native.model); });
        return result;
    }
    case WM_CHAR: {
        if (native.model->kind() != rt::Kind::TextBox)
            break;
        // No character reaches the box but through its KeyPress: none while the form is busy.
        if (m_busy)
            return 0;
        const auto typed = m_typed.take(static_cast<wchar_t>(wParam));
        if (!typed)
            return 0;
        const std::int16_t key = typed->key_ascii();
        std::int16_t left = 0;
        auto& box = static_cast<rt::TextBox&>(*native.model);
        if (!feed([&] { left = m_form->key_press(box, key); }) || left == 0 || !IsWindow(hwnd))
            return 0;
        // The key that KeyPress left is the one the box gets: the very units typed when it is
        // unchanged, else the character of the new code.
        if (left == key) {
            for (int i = 0; i < typed->count; ++i)
                DefSubclassProc(hwnd, WM_CHAR, typed->units[i], lParam);
            return 0;
        }
        return DefSubclassProc(hwnd, WM_CHAR, static_cast<WPARAM>(static_cast<std::uint16_t>(left)), lParam);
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
