#pragma once

// What a screen reader learns from the two windows that Numora draws itself. The buttons, the
// entry box, the labels and the option group are standard controls and speak for themselves
// through the system's own accessibility of them. The sheet and the picture box are windows of
// Numora's own classes: each answers WM_GETOBJECT with the system's standard accessible object
// of its client area, with the role and the name that the presentation layer gives it
// (present/accessible.h, present/narration.h): the sheet a table named "Sheet" whose value tells
// the current cell, its task and its entry (present::sheet_summary); the warning sign an alert
// named by its meaning ("Wrong answer", "Digits only"). Their window texts say the same, for
// tools that read window texts. A change is announced with NotifyWinEvent, and only when the
// text really changed; since the window applies one record per event, a drill that walks the
// grid cell by cell inside one event is announced once, where it ends. The sign's appearance,
// and a new meaning while it shows, is a system alert.

#include <windows.h>

#include <functional>
#include <string>

namespace accessible {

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

} // namespace accessible
