#pragma once

// Accessibility for the widgets that Qt does not know: the sheet shows to assistive tools as a
// table of Rows x Cols cells, headers included, at their grid coordinates, each cell named by its
// text and the current cell selected; a picture box shows as an image, the window as a frame.
// The sheet reports its changes through the notify functions, which cost nothing while no
// assistive tool listens.

class SheetView;

// Installs the factory that makes these interfaces; Qt matches it on the widgets' class names.
// Safe to call more than once.
void install_accessibility();

void notify_cell_changed(SheetView& view, int row, int col);
// The current cell moved away from (old_row, old_col) to the grid's Row and Col.
void notify_current_cell_moved(SheetView& view, int old_row, int old_col);
// Rows, columns or their sizes changed.
void notify_sheet_reshaped(SheetView& view);
