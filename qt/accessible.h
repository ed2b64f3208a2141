#pragma once

// Accessibility for the widgets that Qt does not know, read from the presentation layer
// (present/accessible.h): the sheet shows to assistive tools as a table of Rows x Cols cells,
// headers included, at their grid coordinates, each cell named by its text and the current cell
// selected; a picture box shows as an image, the window as a frame. The window registers each
// such widget here; the notifications cost nothing while no assistive tool listens.

#include <cstdint>

#include "present/geometry.h"
#include "runtime/flexgrid.h"
#include "runtime/update.h"

class QWidget;

namespace accessible {

// The widget that draws `grid` shows as its table; the registration ends with the widget.
void expose_sheet(QWidget* view, const rt::FlexGrid& grid);
// The widget shows as an image.
void expose_picture(QWidget* view);
// The top-level widget shows as a frame (Qt takes a top-level QWidget for a mere client area).
void expose_window(QWidget* window);

// Tells the assistive tools what an event's record changed of the sheet: cell names, the
// selection that moved from `previous` to the grid's current cell, and a reshaped table.
void sheet_updated(QWidget* view, const rt::Update& update, present::SheetGeometry::Cell previous);

} // namespace accessible
