#pragma once

// Where every control and every cell of the sheet lies on the screen, in the pixels of the
// front-end's drawing surface at a given resolution, and which cell a point falls in. Every
// front-end places its widgets and draws its sheet from here, so that the rounding of twips to
// pixels, and the hit-testing of clicks, are the same everywhere.
//
// A front-end MUST place each control at control_rect() (relative to its container's outer
// corner, when it parents the control in the container) or window_rect() (relative to the
// window's client area, when it does not), MUST draw each sheet cell at SheetGeometry's
// cell_rect(), and MUST hand the form the cell that cell_at() finds under a click. It MAY pass
// the resolution at which it lays out: logical 96 dots per inch for a toolkit that scales by
// itself (Qt, a browser), the monitor's own dots per inch for one that does not (Win32).

#include <cstdint>
#include <vector>

#include "runtime/control.h"
#include "runtime/flexgrid.h"
#include "runtime/form.h"
#include "runtime/update.h"

namespace present {

// Dots per inch, across and down.
struct Dpi {
    int x { 96 };
    int y { 96 };
};

struct Rect {
    int left { 0 }, top { 0 }, width { 0 }, height { 0 };

    int right() const { return left + width; } // one past the last column of pixels
    int bottom() const { return top + height; } // one past the last row
    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(int x, int y) const { return x >= left && x < right() && y >= top && y < bottom(); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Twips to pixels at `dpi`, rounded to the nearest pixel, as the window system does.
int to_pixels(rt::Twips twips, int dpi);

// The form's client area.
Rect client_rect(const rt::Form& form, Dpi dpi);

// A control's place and size relative to its container's outer corner (the window's client area
// for a control of the window, the frame's corner for an option button in it). A grid is as
// high as its Height, its width is the design's.
Rect control_rect(const rt::Control& control, Dpi dpi);

// The same in the window's client area. Each container level is rounded by itself, so the two
// agree: window_rect(c) is control_rect(c) moved by the window_rect of its container.
Rect window_rect(const rt::Control& control, Dpi dpi);

// Where an entry box's text starts, from the box's outer edge (and where it must end, from the
// other): three pixels at 96 dpi, growing with the dpi, as a desktop's line edit has it (Qt's
// Fusion: a frame of one pixel, then a margin of two). Three digits show whole in the box.
int entry_text_inset(Dpi dpi);

// The sheet's geometry: its columns' left edges and its rows' top edges are the running sums of
// ColWidth and RowHeight, each sum converted once (so that rounding never adds up), and clamped
// to the largest twips value where a program made the sum larger than any twips value holds.
// A cell's rectangle includes the grid lines along its right and bottom edges.
class SheetGeometry {
public:
    SheetGeometry(const rt::FlexGrid& grid, Dpi dpi);

    // col_left(Cols) is the right edge of the last column, row_top(Rows) the bottom edge.
    int col_left(std::int32_t col) const;
    int row_top(std::int32_t row) const;
    // Empty outside the grid.
    Rect cell_rect(std::int32_t row, std::int32_t col) const;

    // The cell under a point of the sheet; -1 for a row or column beyond the cells.
    struct Cell {
        std::int32_t row { -1 }, col { -1 };
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    Cell cell_at(int x, int y) const;

    // Room between a cell's text and its left and right edges.
    int text_margin() const;

    // Where a framed cell's focus frame lies: a dotted line one pixel wide along the inner edges
    // of this rectangle, which is the cell less its grid lines, less focus_inset() on every side
    // (one pixel at 96 dpi, growing with the dpi). Empty outside the grid.
    Rect focus_frame(std::int32_t row, std::int32_t col) const;
    int focus_inset() const;

private:
    const rt::FlexGrid& m_grid;
    Dpi m_dpi;
};

// What of a sheet a front-end MUST draw again after an event's record: the whole sheet when the
// record reshaped it or changed its drawing or its size; else each cell whose text changed and,
// when the current cell or the form's focus moved, the cell last drawn as current and the new
// current cell, whose look follows both. It remembers the cell drawn as current from one record
// to the next.
class SheetRedraw {
public:
    explicit SheetRedraw(const rt::FlexGrid& grid);

    struct Cells {
        bool whole { false };
        std::vector<SheetGeometry::Cell> cells; // inside the grid, each once; none when whole
        bool current_moved { false }; // the record moved the grid's current cell
    };
    Cells after(const rt::Update& record);

    // The current cell as last drawn.
    SheetGeometry::Cell drawn_current() const { return m_drawn; }

private:
    const rt::FlexGrid& m_grid;
    SheetGeometry::Cell m_drawn;
};

// How a picture box draws its picture: at the picture's own size in pixels (never scaled with
// the resolution), from the box's top left corner, cut off by the box. The front-end MUST draw
// `image` (box coordinates) and clip to `clip`, the box's own area.
struct PictureDrawing {
    Rect image;
    Rect clip;
};
inline constexpr int picture_pixels = 32; // every picture of the program is drawn 32 x 32
PictureDrawing picture_drawing(const rt::Control& box, Dpi dpi);

} // namespace present
