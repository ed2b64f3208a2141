#pragma once

// What a screen reader learns from the two windows that Numora draws itself. The buttons, the
// entry box, the labels and the option group are standard controls and speak for themselves
// through the system's own accessibility of them. The sheet and the picture box are windows of
// Numora's own classes, for which the system's default accessible object reports the window
// text as the name: so their window text is the name that the presentation layer gives them
// (present/accessible.h: the sheet's summary of its current cell, the picture box's sign). A
// change is announced with NotifyWinEvent, and only when the text really changed; since the
// window applies one record per event, a drill that walks the grid cell by cell inside one
// event is announced once, where it ends.

#include <windows.h>

#include <string>

namespace accessible {

void set_name(HWND window, const std::string& name);

} // namespace accessible
