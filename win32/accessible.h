#pragma once

// What a screen reader learns from the two windows that Numora draws itself. The buttons, the
// entry box, the labels and the option group are standard controls and speak for themselves
// through the system's own accessibility of them. The sheet and the picture box are windows of
// Numora's own classes, for which the system's default accessible object reports the window
// text as the name: so the sheet's window text says which cell is current, which sum it asks
// for and what the cell holds, and the picture box's text names its sign. A change is announced
// with NotifyWinEvent, and only when the text really changed, so that a drill that walks the
// grid cell by cell inside one event is announced once, where it ends.

#include <windows.h>

namespace rt {
class FlexGrid;
class PictureBox;
} // namespace rt

namespace accessible {

void describe_sheet(HWND sheet, const rt::FlexGrid& grid);
void describe_picture(HWND box, const rt::PictureBox& picture);

} // namespace accessible
