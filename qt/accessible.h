#pragma once

// Accessibility for the widgets that Qt does not know, read from the presentation layer
// (present/accessible.h, present/narration.h): the sheet shows to assistive tools as a table
// named "Sheet" of Rows x Cols cells, headers included, at their grid coordinates, each cell
// named by its text, with its text and its task as its description, the header cells as the
// table's row and column headers, and the current cell selected and the table's active
// descendant; the warning sign shows as an alert named by its meaning, the window as a frame.
// The window registers each such widget here; the notifications cost nothing while no assistive
// tool listens. The events that Qt's AT-SPI bridge drops go out through atspi.h.

#include <cstdint>
#include <functional>
#include <string>

#include "present/geometry.h"
#include "runtime/flexgrid.h"
#include "runtime/update.h"

class QWidget;

namespace accessible {

// The widget that draws `grid` shows as its table; the registration ends with the widget.
void expose_sheet(QWidget* view, const rt::FlexGrid& grid);
// The widget shows as an alert, named by `name` (asked whenever a tool reads it).
void expose_picture(QWidget* view, std::function<std::string()> name);
// The top-level widget shows as a frame (Qt takes a top-level QWidget for a mere client area).
void expose_window(QWidget* window);

// Tells the assistive tools what an event's record changed of the sheet: cell names, the
// selection that moved from `previous` to the grid's current cell, and a reshaped table.
void sheet_updated(QWidget* view, const rt::Update& update, present::SheetGeometry::Cell previous);
// The sign's name may have changed.
void picture_renamed(QWidget* view);

// Has the screen reader say `words` now: Orca 43 knows no announcement event, but speaks the
// new text of a description change of the object that has the focus. The description itself
// stays what it is: a second change restores it.
void say(const std::string& words);

} // namespace accessible
