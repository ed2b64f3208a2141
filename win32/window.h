#pragma once

// A form's top-level window on Win32. It implements rt::Host, makes one native control per
// model (BUTTON for push and option buttons and the frame, STATIC for labels, EDIT for text
// boxes, and windows of Numora's own classes for the picture box and the sheet), renders each
// control from its model through one refresh path, and feeds the form the player's actions.
//
// How the two sides meet:
// - Every action goes to the form through feed(): the form is handed the time first, then the
//   action. The host callbacks that this raises only take notes: which controls changed, that
//   the focus moved, that an error was raised. Once the form has returned, flush() renders the
//   changed controls, puts the native focus where the form's focus is, re-arms the ticker, and
//   closes the window if the program ended. So nothing native happens while an event
//   procedure runs, and nothing that the window does to its own controls reaches the form.
// - While feed() or flush() runs, the window is busy: the notifications that its controls send
//   then (EN_CHANGE from SetWindowText, WM_SETFOCUS from SetFocus, BN_CLICKED from an option
//   button that gains the focus) are the echo of its own doing and are dropped, and so is any
//   action that would reach the form from inside a form call.
// - The form decides the selection of option buttons (they are BS_RADIOBUTTON, never the
//   automatic kind), the tab order and what Enter, Space and the arrow keys do; the message loop
//   takes those keys before any control sees them (see keys.h).
// - Positions and sizes are the design's twips turned into pixels at the window's DPI
//   (per-monitor: a DPI change lays the window out again). Resizing the window moves nothing.
// - Options sit in their frame on screen only: natively they are children of the top-level
//   window, beside the group box, so that their notifications come here. A control inside a
//   frame is shown and enabled only while the frame is.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gdiobjects.h"
#include "keys.h"
#include "pictures.h"
#include "runtime/form.h"
#include "runtime/host.h"
#include "sheetview.h"
#include "ticker.h"

class Window final : public rt::Host {
public:
    explicit Window(HINSTANCE instance);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Makes the native window of a form that has been started, and shows it. A form that ended
    // while it started (an error in its Load event) is never shown.
    void show(rt::Form& form, int show_command);
    // Runs the message loop until the program ends; gives the process's exit status.
    int run();

    // rt::Host
    void changed(const rt::Control& control, rt::Property what) override;
    void focus_changed(const rt::Control* control) override;
    void timers_changed() override;
    void beep() override;
    void end_program() override;
    void runtime_error(const rt::RuntimeError& error) override;

private:
    // A control's native window.
    struct Native {
        rt::Control* model { nullptr };
        HWND hwnd { nullptr };
        std::unique_ptr<SheetView> sheet; // for the grid
        bool dirty { true };
    };

    template <class T>
    friend LRESULT CALLBACK object_window_proc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK picture_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK control_proc(
        HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle_control(Native& native, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle_command(Native& native, UINT code);
    LRESULT colour_control(HWND control, HDC dc);
    void paint_picture(Native& native, HDC dc);

    void create_window(int show_command);
    void create_native(rt::Control& control);
    void layout();
    SIZE outer_size(int dpi) const;
    POINT origin_of(const rt::Control& control) const;
    int px(rt::Twips twips) const;

    // The one path by which a control is rendered from its model.
    void refresh(Native& native);
    void flush();
    // Hands the form one action; false when the form takes none now.
    bool feed(const std::function<void()>& action);
    // Handles a navigation key before the message is translated; true when it was one.
    bool navigate(const MSG& msg);
    rt::Control* next_option(const rt::Control& option, bool forward) const;
    void give_native_focus();
    void end();

    Native* native_of(HWND hwnd);
    Native* native_of(const rt::Control* control);

    HINSTANCE m_instance;
    rt::Form* m_form { nullptr };
    HWND m_hwnd { nullptr };
    GdiObjects m_gdi;
    Pictures m_pictures;
    Ticker m_ticker;
    TypedCharacters m_typed;
    std::vector<std::unique_ptr<Native>> m_natives;
    std::optional<std::string> m_error;
    int m_busy { 0 };
    int m_exit_status { 0 };
    bool m_focus_moved { true };
};
