#pragma once

// A table as Microsoft Active Accessibility shows it to a screen reader: the client area of a
// window of Numora's own that draws the table itself is a table (ROLE_SYSTEM_TABLE) whose
// children are its rows (ROLE_SYSTEM_ROW): first the header row of column headers
// (ROLE_SYSTEM_COLUMNHEADER), then one row for each row of cells, its row header
// (ROLE_SYSTEM_ROWHEADER) first and its cells (ROLE_SYSTEM_CELL) after it. Every row and cell
// is an object of its own, with its parent, its place on the screen and its neighbours
// (accNavigate), so that a screen reader can walk the table or hit-test it; the focused cell is
// the table's focus and selection. Each answer is read from the window's table when it is
// asked for, so that it is never out of date; once the window is gone the objects that a
// screen reader still holds answer that they are no longer there.
//
// A cell's events name it by the child id `cell_id` of the window's client object: a screen
// reader that hears EVENT_OBJECT_FOCUS with it gets the cell's own object back
// (AccessibleObjectFromEvent asks the table for that child).

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

namespace accessible {

// What the table holds, from the window that draws it. Rows and columns of the cells count
// from 1; place 0 is the header row or the header column.
struct Table {
    HWND window { nullptr }; // none once the window is gone
    int rows { 0 }, cols { 0 };
    std::function<std::string()> name;
    std::function<std::string(int row)> row_header;
    std::function<std::string(int col)> column_header;
    std::function<std::string(int row, int col)> cell;
    // A place's rectangle in the window's client coordinates (row 0: a column header; column 0:
    // a row header).
    std::function<RECT(int row, int col)> place;
    // The cell that has the focus while the window has it, and is selected.
    std::function<std::pair<int, int>()> current;
    // Makes a cell the current one, as a click on it does.
    std::function<void(int row, int col)> choose;
};

// The child id of a place in the window's events (row 0: a column header).
long cell_id(const Table& table, int row, int col);

// The answer to WM_GETOBJECT for the window's client area; 0 for any other object id, which the
// window procedure hands on to DefWindowProc.
LRESULT table_object(const std::shared_ptr<Table>& table, WPARAM wParam, LPARAM lParam);

} // namespace accessible
