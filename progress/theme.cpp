/*
 * Holds three fixed palettes and chooses between them by comparing the weighted lightness of a
 * background with that of its text. Where the system forces its colours, a palette is built from a
 * copy of the high-contrast one, with those two colours put in and the rest fitted to them.
 */
#include "progress/theme.h"

namespace progress {

namespace {

// viridis at six even steps from its yellow end to its purple end, quick to slow.
constexpr std::array<Band, band_count> viridis {{
    { { 0xfd, 0xe7, 0x25 }, { 0, 0, 0 } },
    { { 0x7a, 0xd1, 0x51 }, { 0, 0, 0 } },
    { { 0x22, 0xa8, 0x84 }, { 0, 0, 0 } },
    { { 0x2a, 0x78, 0x8e }, { 0xff, 0xff, 0xff } },
    { { 0x41, 0x44, 0x87 }, { 0xff, 0xff, 0xff } },
    { { 0x44, 0x01, 0x54 }, { 0xff, 0xff, 0xff } },
}};

// The values follow the order of Palette's members: back, text, axis and grid on the first line,
// then point, trend, best, empty_cell and the bands. The first eight share one type, so reordering
// the struct would swap colours without a compile error.
constexpr Palette light {
    { 0xff, 0xff, 0xff }, { 0x1a, 0x1a, 0x1a }, { 0x40, 0x40, 0x40 }, { 0xdd, 0xdd, 0xdd },
    { 0x00, 0x72, 0xb2 }, // blue
    { 0xd5, 0x5e, 0x00 }, // vermilion
    { 0x00, 0x9e, 0x73 }, // bluish green
    { 0xf2, 0xf2, 0xf2 }, viridis
};

constexpr Palette dark {
    { 0x1e, 0x1e, 0x1e }, { 0xe8, 0xe8, 0xe8 }, { 0xb0, 0xb0, 0xb0 }, { 0x3a, 0x3a, 0x3a },
    { 0x56, 0xb4, 0xe9 }, // sky blue
    { 0xe6, 0x9f, 0x00 }, // orange
    { 0x00, 0xd0, 0x9a }, // bluish green, lighter
    { 0x2c, 0x2c, 0x2c }, viridis
};

constexpr Palette high_contrast {
    { 0x00, 0x00, 0x00 }, { 0xff, 0xff, 0xff }, { 0xff, 0xff, 0xff }, { 0x80, 0x80, 0x80 },
    { 0xff, 0xff, 0xff }, // white
    { 0xff, 0xff, 0x00 }, // yellow
    { 0x00, 0xff, 0xff }, // cyan
    { 0x00, 0x00, 0x00 },
    {{
        { { 0xff, 0xff, 0xff }, { 0, 0, 0 } },
        { { 0xcc, 0xcc, 0xcc }, { 0, 0, 0 } },
        { { 0x99, 0x99, 0x99 }, { 0, 0, 0 } },
        { { 0x66, 0x66, 0x66 }, { 0xff, 0xff, 0xff } },
        { { 0x33, 0x33, 0x33 }, { 0xff, 0xff, 0xff } },
        { { 0x00, 0x00, 0x00 }, { 0xff, 0xff, 0xff } },
    }},
};

// Green weighs most and blue least: pure green gives 149,685, pure blue 29,070. The weights add up
// to 1000, and whole numbers keep the comparisons exact.
int lightness(Rgb c) { return 299 * c.r + 587 * c.g + 114 * c.b; } // of 255,000

} // namespace

const Palette& palette(Theme theme)
{
    switch (theme) {
    case Theme::Light:
        return light;
    case Theme::Dark:
        return dark;
    case Theme::HighContrast:
        return high_contrast;
    }
    return light;
}

Palette forced_palette(Rgb back, Rgb text)
{
    Palette p = high_contrast;
    // One third of the way from `a` to `b`, so the grid stays nearer the background: 0 and 255
    // give 85. The sum is taken as int and cannot overflow the byte.
    const auto between = [&](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>((2 * a + b) / 3); };
    p.back = back;
    p.text = p.axis = p.point = text;
    p.grid = { between(back.r, text.r), between(back.g, text.g), between(back.b, text.b) };
    p.empty_cell = back;
    // The copied yellow and cyan suit a dark background and would fade on a light one. Equal
    // lightness counts as light here.
    if (lightness(back) >= lightness(text)) {
        p.trend = { 0xa0, 0x40, 0x00 }; // deep vermilion
        p.best = { 0x00, 0x5c, 0xa8 }; // deep blue
    }
    return p;
}

bool light_on_dark(const Palette& palette) { return lightness(palette.back) < lightness(palette.text); }

Theme theme_for(Rgb window, Rgb text, bool high_contrast_asked)
{
    // Rgb {} is black. The match is exact: a background of 1, 1, 1 under white text goes on to the
    // lightness test and gives Dark.
    if (high_contrast_asked || (window == Rgb {} && text == Rgb { 0xff, 0xff, 0xff }))
        return Theme::HighContrast;
    return lightness(window) < lightness(text) ? Theme::Dark : Theme::Light;
}

} // namespace progress
