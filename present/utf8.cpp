/*
 * Moves through UTF-8 text and converts between its byte offsets, UTF-16 counts and code points,
 * building on next_char, previous_char and starts_char from the header.
 */
#include "utf8.h"

#include <algorithm> // std::min

namespace present {

std::size_t char_start(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return text.size();
    while (at > 0 && !starts_char(text[at]))
        --at;
    return at;
}

std::size_t chars_forward(std::string_view text, std::size_t at, std::size_t count)
{
    for (std::size_t n = 0; n < count && at < text.size(); ++n)
        at = next_char(text, at);
    // Matters when `at` begins past the end, where the loop does not run.
    return std::min(at, text.size());
}

std::size_t chars_backward(std::string_view text, std::size_t at, std::size_t count)
{
    at = std::min(at, text.size());
    for (std::size_t n = 0; n < count && at > 0; ++n)
        at = previous_char(text, at);
    return at;
}

std::size_t utf16_length(std::string_view utf8)
{
    std::size_t units = 0;
    for (char c : utf8) {
        if (!starts_char(c))
            continue; // a continuation byte adds nothing
        units += static_cast<unsigned char>(c) >= 0xF0 ? 2 : 1; // beyond the BMP: a surrogate pair
    }
    return units;
}

std::size_t bytes_of_units(std::string_view utf8, std::size_t count)
{
    std::size_t at = 0;
    while (at < utf8.size() && count > 0) {
        const std::size_t width = static_cast<unsigned char>(utf8[at]) >= 0xF0 ? 2 : 1;
        // With one unit left before a surrogate pair, the offset stays at the pair's start.
        if (width > count)
            break;
        count -= width;
        at = next_char(utf8, at);
    }
    return at;
}

char32_t code_point_at(std::string_view text, std::size_t at)
{
    // Reads the byte unchecked, so `at` has to lie inside the text.
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = next_char(text, at) - at;
    const std::size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length != expected || length == 1)
        return lead;
    // The mask strips the lead's length bits, and each further byte adds six. For E2 82 AC: 0x02,
    // then 0x82, then 0x20AC.
    char32_t point = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k)
        point = (point << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3Fu);
    return point;
}

} // namespace present
