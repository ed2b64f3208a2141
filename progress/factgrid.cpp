/*
 * Lays out the grid of sums in pixels, paints it with its legend and moves the focus from cell to
 * cell. fact_grid fixes every measure for a scale, and both place and cell_at work from those
 * measures, so picture and hit test agree as long as they are given the same FactGrid.
 * fact_picture takes each cell's texts and colours ready made from the FactTable and appends items
 * back to front, since later ones cover earlier ones.
 */
#include "progress/factgrid.h"

#include <algorithm>
#include <cmath>

namespace progress {

Box FactGrid::place(int row, int col) const
{
    // Places abut, so each includes the line at its left and top. At scale 1, place(2, 3) starts
    // at x 30 + 2 * 60 = 150 and y 24 + 34 = 58.
    const double x = col == 0 ? 0 : header_w + (col - 1) * cell_w;
    const double y = row == 0 ? 0 : header_h + (row - 1) * cell_h;
    return { x, y, col == 0 ? header_w : cell_w, row == 0 ? header_h : cell_h, std::nullopt, std::nullopt, 1 };
}

std::optional<FactPlace> FactGrid::cell_at(double x, double y) const
{
    if (x < header_w || y < header_h)
        return std::nullopt;
    // The test above keeps both differences from being negative, so the lowest result is 1. At
    // scale 1, x 149 gives column 2 and x 150 column 3; the closing line at x 570 gives 10 and is
    // rejected below.
    const int col = 1 + static_cast<int>(std::floor((x - header_w) / cell_w));
    const int row = 1 + static_cast<int>(std::floor((y - header_h) / cell_h));
    if (col > 9 || row > 9)
        return std::nullopt;
    return FactPlace { row, col };
}

FactGrid fact_grid(double scale)
{
    FactGrid grid;
    grid.scale = scale;
    // Each measure is rounded by itself, so the sums that place makes of them are whole pixels
    // too.
    grid.header_w = std::round(30 * scale);
    grid.header_h = std::round(24 * scale);
    // Room for "88 wrong" in the smaller font, and for two lines of text.
    grid.cell_w = std::round(60 * scale);
    grid.cell_h = std::round(34 * scale);
    // Scales below 0.5 would otherwise round the lines away.
    grid.line = std::max(1.0, std::round(scale));
    // A cell brings only its left and top line; the extra one closes the table at the right: 30 +
    // 540 + 1 = 571 at scale 1.
    grid.width = grid.header_w + 9 * grid.cell_w + grid.line;
    grid.legend_y = grid.header_h + 9 * grid.cell_h + std::round(8 * scale);
    grid.height = grid.legend_y + std::round(44 * scale);
    return grid;
}

DisplayList fact_picture(const FactTable& table, const FactGrid& grid, const Palette& palette, std::optional<FactPlace> focus)
{
    const double s = grid.scale;
    const double figure_size = 13 * s, small_size = 10 * s, gap = grid.line;
    DisplayList list { grid.width, grid.height, palette.back, {} };
    auto& items = list.items;
    const auto middle = [](const Box& b) { return std::pair { b.x + b.w / 2, b.y + b.h / 2 }; };

    // The corner tells what the table adds; the headers are the digits.
    const auto [cx, cy] = middle(grid.place(0, 0));
    items.push_back(Text { cx, cy, "+", palette.text, figure_size, Anchor::Middle });
    for (int d = 1; d <= 9; ++d) {
        const auto [x, y] = middle(grid.place(0, d));
        items.push_back(Text { x, y, std::to_string(d), palette.text, figure_size, Anchor::Middle });
        const auto [rx, ry] = middle(grid.place(d, 0));
        items.push_back(Text { rx, ry, std::to_string(d), palette.text, figure_size, Anchor::Middle });
    }
    // The cells, the lines showing between them and round them.
    items.push_back(Box { grid.header_w, grid.header_h, 9 * grid.cell_w + gap, 9 * grid.cell_h + gap, palette.grid, std::nullopt, 1 });
    for (int r = 1; r <= 9; ++r)
        for (int c = 1; c <= 9; ++c) {
            const FactCell& cell = table.cell(r, c);
            Box box = grid.place(r, c);
            // Insetting the left and top edges uncovers the grid-coloured box painted beneath; the
            // next cell's inset, or that box's extra line, closes the other two sides.
            box.x += gap;
            box.y += gap;
            box.w -= gap;
            box.h -= gap;
            box.fill = cell.look.back;
            items.push_back(box);
            const double x = box.x + box.w / 2;
            if (cell.wrong_text.empty()) {
                items.push_back(Text { x, box.y + box.h / 2, cell.figure, cell.look.fore, figure_size, Anchor::Middle });
            } else {
                items.push_back(Text { x, box.y + box.h * 0.34, cell.figure, cell.look.fore, figure_size, Anchor::Middle });
                items.push_back(Text { x, box.y + box.h * 0.75, cell.wrong_text, cell.look.fore, small_size, Anchor::Middle });
            }
        }
    // The focused cell framed twice, in the text's colour and inside it in the background's, so
    // that the frame shows on every band.
    if (focus && focus->row >= 1 && focus->row <= 9 && focus->col >= 1 && focus->col <= 9) {
        Box cell = grid.place(focus->row, focus->col);
        cell.x += gap;
        cell.y += gap;
        cell.w -= gap;
        cell.h -= gap;
        // Each frame inside the cell's fill; a stroke is centred on the box's edge.
        const auto frame = [&](double inset, double width, Rgb colour) {
            // Half the stroke falls on either side of the box's edge. With a gap of 1 the first
            // frame has edge 1 and covers pixels 0 to 2, the second has edge 2.5 and covers 2 to
            // 3, so they touch without overlapping.
            const double edge = inset + width / 2;
            items.push_back(Box { cell.x + edge, cell.y + edge, cell.w - 2 * edge, cell.h - 2 * edge, std::nullopt, colour, width });
        };
        frame(0, 2 * gap, palette.text);
        frame(2 * gap, gap, palette.back);
    }
    // The legend: its words, then the six bands side by side, each with its limits written in it.
    const double legend_line = std::round(16 * s);
    items.push_back(Text { 0, grid.legend_y + legend_line / 2, fact_legend_words, palette.text, small_size + s, Anchor::Start });
    // One gap is taken off first so that a line remains after the last band: at scale 1 each band
    // gets (571 - 1) / 6 = 95, of which 94 are filled.
    const double band_w = (grid.width - gap) / static_cast<double>(band_count);
    const double band_y = grid.legend_y + legend_line;
    items.push_back(Box { 0, band_y, grid.width, grid.height - band_y, palette.grid, std::nullopt, 1 });
    const double band_h = grid.height - band_y - 2 * gap;
    for (std::size_t b = 0; b < band_count; ++b) {
        const Band& band = palette.bands[b];
        const double x = static_cast<double>(b) * band_w + gap;
        items.push_back(Box { x, band_y + gap, band_w - gap, band_h, band.back, std::nullopt, 1 });
        items.push_back(Text { x + (band_w - gap) / 2, band_y + gap + band_h / 2, band_words(b), band.fore, small_size, Anchor::Middle });
    }
    return list;
}

FactPlace step(FactPlace from, FactStep step)
{
    FactPlace to = from;
    switch (step) {
    case FactStep::Up:
        --to.row;
        break;
    case FactStep::Down:
        ++to.row;
        break;
    case FactStep::Left:
        --to.col;
        break;
    case FactStep::Right:
        ++to.col;
        break;
    case FactStep::RowStart:
        to.col = 1;
        break;
    case FactStep::RowEnd:
        to.col = 9;
        break;
    case FactStep::ColumnStart:
        to.row = 1;
        break;
    case FactStep::ColumnEnd:
        to.row = 9;
        break;
    case FactStep::First:
        to = { 1, 1 };
        break;
    case FactStep::Last:
        to = { 9, 9 };
        break;
    }
    // The cases above may step outside the table; clamping here turns Up from row 1, which gives
    // 0, back into row 1.
    return { std::clamp(to.row, 1, 9), std::clamp(to.col, 1, 9) };
}

std::string row_header_name(int digit) { return std::string(fact_rows_words) + " " + std::to_string(digit); }
std::string column_header_name(int digit) { return std::string(fact_columns_words) + " " + std::to_string(digit); }

} // namespace progress
