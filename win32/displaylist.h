#pragma once

// Paints one of the core's display lists (progress/chart.h) with GDI, item by item in its order:
// its background, lines, rectangles and texts in the core's colours, sizes and places. The chart
// and the table of facts of the Progress window are painted with it; it decides nothing.

#include <windows.h>

#include <functional>

#include "progress/chart.h"

namespace display {

COLORREF colour(progress::Rgb c);

// Paints `list` onto `dc` from its top left corner, its background over `area` first.
void paint(HDC dc, const RECT& area, const progress::DisplayList& list);

// Paints through a bitmap of `area`'s size, then copies it onto `dc` at once, so that a repaint
// never shows the background alone for a moment.
void paint_buffered(HDC dc, const RECT& area, const progress::DisplayList& list);

// Answers WM_PAINT for a window that shows a display list: `picture` makes the list for the
// window's client area, which is painted buffered.
void paint_window(HWND hwnd, const std::function<progress::DisplayList(const RECT& client)>& picture);

} // namespace display
