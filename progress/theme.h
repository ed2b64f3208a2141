#pragma once

// The Progress window's colours, in three sets: light, dark and high contrast. The chart's
// colours are from Okabe and Ito's set, told apart by players with any common colour vision
// deficiency; the fact table's bands run from quick to slow along the viridis scale, whose
// lightness falls steadily from band to band, so that they read in order also in grey. High
// contrast keeps black and white and the brightest pure colours, and bands in grey steps.
// Every front-end paints with these and picks none of its own.

#include <array>
#include <cstdint>

namespace progress {

struct Rgb {
    std::uint8_t r { 0 }, g { 0 }, b { 0 };
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class Theme : std::uint8_t { Light, Dark, HighContrast };

// One band of the fact table: the cell's fill and the colour of the figure written on it.
struct Band {
    Rgb back;
    Rgb fore;
};

inline constexpr std::size_t band_count = 6;

struct Palette {
    Rgb back; // the chart's and the table's background
    Rgb text; // words and figures
    Rgb axis; // the axes and their ticks
    Rgb grid; // the lines behind the points
    Rgb point; // one done sheet
    Rgb trend; // the median of the last sheets
    Rgb best; // the mark of the best time
    Rgb empty_cell; // a sum with no right answer yet
    std::array<Band, band_count> bands; // quick to slow
};

const Palette& palette(Theme theme);

// The high-contrast set on the two colours that the system forces on every page (a browser's
// forced colours, where the player's own colours replace the page's): the background and the
// words, axes and points in those, the grid between them, and the trend and the best in the
// brightest pure colours on a dark background and the deepest on a light one, each at least
// 4.5:1 against it.
Palette forced_palette(Rgb back, Rgb text);

// Whether a set is light words on a dark background, as a page tells its browser, so that the
// browser's own controls and links are drawn to match.
bool light_on_dark(const Palette& palette);

// The theme that a desktop calls for: high contrast where the platform says that the player
// asked for it (or where its window background is pure black under pure white text, as a
// desktop's high-contrast theme sets them), else dark where its window background is darker
// than its text.
Theme theme_for(Rgb window, Rgb text, bool high_contrast_asked);

} // namespace progress
