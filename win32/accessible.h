#pragma once

// What a screen reader learns of Numora's windows. Every control answers WM_GETOBJECT with the
// system's standard accessible object of its client area, with what the presentation layer
// adds (present/accessible.h, present/words.h): the entry box named by its label ("Ans.") and
// described by the current cell's place and task, the seconds display a status bar; the sheet,
// a window of Numora's own class, a table named "Sheet" valued by the current cell in full, its
// cells its children; the warning sign an alert named by its meaning ("Wrong answer", "Digits
// only"). The narrator's words are a UI Automation notification where the system has them, and
// become, until the next record, the description of the control that has the focus, announced
// as a change of it where there is no notification; Windows screen readers speak either. The
// sheet's and the sign's window texts say what their names and values say, for tools that read
// window texts. A change is announced with NotifyWinEvent, and only when the
// text really changed; since the window applies one record per event, a drill that walks the
// grid cell by cell inside one event is announced once, where it ends. The sign's appearance,
// and a new meaning while it shows, is a system alert.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/flexgrid.h"

namespace accessible {

// What Numora says of an object beyond the system's standard accessible object of its client
// area; each part left empty is the standard object's.
struct Annotation {
    long role { 0 }; // ROLE_SYSTEM_TABLE, ROLE_SYSTEM_ALERT; 0: the standard object's
    std::function<std::string()> name, value, description;
    // A table's cells, as its children: child id 1 + row * Cols + col, each named by its text,
    // described by its task (MSAA has no headers: the task is what the row's and the column's
    // header cells say), the current cell selected; `screen_rect` places a cell on the screen.
    const rt::FlexGrid* cells { nullptr };
    std::function<RECT(std::int32_t row, std::int32_t col)> screen_rect;
};

// The window text and the accessible name, announced as a change of the name.
void set_name(HWND window, const std::string& name);
// The window text only, announced as a change of the value (the sheet's summary).
void set_value(HWND window, const std::string& value);
// The sign (re)appears with a meaning: a system alert.
void alert(HWND window);

// The answer to WM_GETOBJECT for the client area of a window of Numora's own: the standard
// accessible object with `role` (ROLE_SYSTEM_TABLE, ROLE_SYSTEM_ALERT), named by `name` and
// valued by `value` (empty: the standard object's own). Returns 0 for any other object id, which
// the window procedure hands on to DefWindowProc.
LRESULT get_object(HWND window, WPARAM wParam, LPARAM lParam, long role, std::function<std::string()> name,
    std::function<std::string()> value = {});
LRESULT get_object(HWND window, WPARAM wParam, LPARAM lParam, Annotation annotation);

// The words that a screen reader says now, as a change of the description of the object that
// has the focus (its description until the next record: present::Narrator's words).
void described(HWND window);
// Has UI Automation tell `words` from the window as a notification, the newest replacing any
// not yet spoken, where the system has UI Automation notifications (Windows 10 1709 and later);
// false where it has not (older systems, Wine), where the description change is the way.
bool notify(HWND window, const std::string& words);

} // namespace accessible
