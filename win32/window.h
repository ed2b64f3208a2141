#pragma once

// A form's top-level window on Win32. It implements rt::Host, makes one native control per
// model (BUTTON for push and option buttons and the frame, STATIC for labels, EDIT for text
// boxes, and windows of Numora's own classes for the picture box and the sheet), renders each
// control from its model through one refresh path, and feeds the form the player's actions.
//
// How the two sides meet:
// - Every action goes to the form through feed(): the form is handed the time first, then the
//   action. When the event has run to its end the form hands over its record (update()), and
//   the window applies it: it renders the controls that the record names, puts the native focus
//   where the form's focus went, tells the player of an error, re-arms the ticker, and closes
//   the window if the program ended. So nothing native happens while an event procedure runs.
// - While feed() or update() runs, the window is busy: the notifications that its controls send
//   then (EN_CHANGE from SetWindowText, WM_SETFOCUS from SetFocus, BN_CLICKED from an option
//   button that gains the focus) are the echo of its own doing and are dropped, and so is any
//   action that would reach the form from inside a form call.
// - The presentation layer (present/) decides every rule of how the form shows: places and
//   sizes at the window's DPI (per-monitor: a DPI change lays the window out again), the sheet's
//   cells, the picture's drawing, the caret after a text that the program sets, and what every
//   key does (present/input.h); the message loop takes the navigation keys before any control
//   sees them (see keys.h). The form decides the selection of option buttons (they are
//   BS_RADIOBUTTON, never the automatic kind). Resizing the window moves nothing.
// - Options sit in their frame on screen only: natively they are children of the top-level
//   window, beside the group box, so that their notifications come here. A control inside a
//   frame is shown and enabled only while the frame is.

#include <windows.h>

#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gdiobjects.h"
#include "keys.h"
#include "pictures.h"
#include "progresswindow.h"
#include "present/geometry.h"
#include "present/narration.h"
#include "record/keeper.h"
#include "record/recorder.h"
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
    void update(const rt::Update& update) override;
    void beep() override;

private:
    // A control's native window.
    // The narrator's last words and the control that they were given to (they describe it until
    // the next record).
    std::string m_spoken;
    HWND m_spoken_to { nullptr };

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
    present::Dpi dpi() const { return { m_gdi.dpi(), m_gdi.dpi() }; }

    // The one path by which a control is rendered from its model.
    void refresh(Native& native);
    void refresh_dirty();
    // Runs a call into the form unless the window is busy or the form has ended, and ends the
    // program on a fault of its own; false when it did not run or failed.
    bool guarded(const std::function<void()>& call);
    // Hands the form the time, then one action; false when the form takes none now.
    bool feed(const std::function<void()>& action);
    // Handles a navigation key before the message is translated; true when it was one.
    bool navigate(const MSG& msg);
    void give_native_focus();
    void end();

    Native* native_of(HWND hwnd);
    Native* native_of(const rt::Control* control);

    HINSTANCE m_instance;
    rt::Form* m_form { nullptr };
    // What each event means for a player who hears the window: the sign's meaning, here.
    std::optional<present::Narrator> m_narrator;
    HWND m_hwnd { nullptr };
    GdiObjects m_gdi;
    Pictures m_pictures;
    Ticker m_ticker;
    // The record of the drills, beside the window: handed every record, opened once the window
    // has first been painted, and written out before the program ends.
    record::Keeper m_record;
    Keyboard m_keyboard;
    std::bitset<256> m_taken; // the virtual keys whose press the form took, until their release
    std::vector<std::unique_ptr<Native>> m_natives;
    std::optional<std::string> m_startup_error; // an error of the Load event, told by show()
    int m_busy { 0 };
    int m_exit_status { 0 };
    // The Progress window beside the drill window, made when it is first opened (the window
    // menu's "Progress…" or F2); nothing of the drill changes when it opens.
    std::unique_ptr<ProgressWindow> m_progress;
    void open_progress();
    // The drills of this session as the recorder closes them: the Progress window shows them at
    // once, written yet or not, and reads the record anew when one closes while it is open.
    std::vector<record::Drill> m_session;
    record::Recorder m_session_recorder { [this](record::Drill drill) {
        m_session.push_back(std::move(drill));
        if (m_progress)
            m_progress->record_changed();
    } };
};
