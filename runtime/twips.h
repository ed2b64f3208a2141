#pragma once

// Twips to device-independent pixels: 1440 twips make an inch, so 15 make a pixel at 96 dots
// per inch. Rounded to the nearest pixel, as the window system does.

#include <cstdint>

namespace rt {

constexpr std::int32_t to_pixels(std::int32_t twips, int dpi = 96)
{
    const std::int64_t scaled = std::int64_t { twips } * dpi;
    return static_cast<std::int32_t>((scaled >= 0 ? scaled + 720 : scaled - 720) / 1440);
}

} // namespace rt
