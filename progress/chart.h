#pragma once

// The chart of times as a display list: the seconds of every done sheet of one length over the
// days, the best time marked, the trend as the median of the last seven sheets at each sheet,
// the axes with their ticks labelled in days and seconds, and a legend. Everything is laid out
// here for the size and scale it is asked for, in the front-end's pixels; a front-end paints the
// items in order and decides nothing (Qt with QPainter, Win32 with GDI, the browser as SVG).

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "progress/history.h"
#include "progress/theme.h"

namespace progress {

// A straight line, `width` pixels wide, with square ends.
struct Line {
    double x1 { 0 }, y1 { 0 }, x2 { 0 }, y2 { 0 };
    double width { 1 };
    Rgb colour;
};

// A rectangle, filled and/or outlined (the outline `stroke_width` wide, centred on its edge).
struct Box {
    double x { 0 }, y { 0 }, w { 0 }, h { 0 };
    std::optional<Rgb> fill;
    std::optional<Rgb> stroke;
    double stroke_width { 1 };
};

enum class Anchor : std::uint8_t { Start, Middle, End };

// One line of text, `size` pixels high (the font's pixel size), in the front-end's sans-serif
// face. (x, y) is where its anchor meets its vertical middle: its left end for Start, its centre
// for Middle, its right end for End.
struct Text {
    double x { 0 }, y { 0 };
    std::string text;
    Rgb colour;
    double size { 12 };
    Anchor anchor { Anchor::Start };
};

using Item = std::variant<Line, Box, Text>;

struct DisplayList {
    double width { 0 }, height { 0 };
    Rgb background;
    std::vector<Item> items; // in painting order
};

// The chart of `length`, `width` by `height` pixels, at `scale` pixels per logical pixel (1 for
// a toolkit that scales by itself). A record with no done sheet of the length shows one line of
// words in the middle.
DisplayList chart(const History& history, Length length, double width, double height, double scale, const Palette& palette);

// The chart in words, for its accessible description: "Seconds of 12 Short sheets from 1 Dec to
// 18 Dec. Best 41 s, median of the last 7 sheets 47 s. The list of drills holds every time."
std::string chart_words(const History& history, Length length);

// The words of the chart's legend and axes.
inline constexpr const char* chart_sheet_words = "sheet";
inline constexpr const char* chart_trend_words = "median of last 7";
inline constexpr const char* chart_best_words = "best";
inline constexpr const char* chart_x_words = "Day";
inline constexpr const char* chart_y_words = "Seconds";

} // namespace progress
