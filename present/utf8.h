#pragma once

// Stepping through UTF-8 text by whole characters, the UTF-8 bytes of a code point, and the
// UTF-16 code units in which toolkits count a caret, written once for every front-end. Offsets
// are byte offsets into the text. It does not check the text: a stray continuation byte belongs
// to the character before it, and a malformed lead byte counts as the character it starts.

#include <cstddef>
#include <string>
#include <string_view>

namespace present {

// Whether `byte` starts a character: it is not a continuation byte (10xxxxxx).
constexpr bool starts_char(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// The offset of the character after the one at `at`, at most the text's end. Inline, as is
// previous_char: a front-end steps with them over a whole text (a word of a long paste).
inline std::size_t next_char(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return text.size();
    do
        ++at;
    while (at < text.size() && !starts_char(text[at]));
    return at;
}

// The offset of the character before `at`; 0 at the start.
inline std::size_t previous_char(std::string_view text, std::size_t at)
{
    if (at == 0)
        return 0;
    if (at > text.size())
        at = text.size();
    do
        --at;
    while (at > 0 && !starts_char(text[at]));
    return at;
}

// The start of the character that holds byte `at`; the text's end for `at` at or past it.
std::size_t char_start(std::string_view text, std::size_t at);

// The offset `count` characters after, or before, `at`, stopping at the ends of the text.
std::size_t chars_forward(std::string_view text, std::size_t at, std::size_t count);
std::size_t chars_backward(std::string_view text, std::size_t at, std::size_t count);

// The code point of the character at `at` (which starts one); a malformed character (a lead
// byte without its continuation bytes) gives its lead byte.
char32_t code_point_at(std::string_view text, std::size_t at);

// Hands the UTF-8 bytes of code point `c` to `out` one at a time, one to four of them. Inline,
// so that a front-end converting a long paste appends bytes straight to its own text.
template <class Out>
void encode_utf8(char32_t c, Out&& out)
{
    if (c < 0x80) {
        out(static_cast<char>(c));
    } else if (c < 0x800) {
        out(static_cast<char>(0xC0 | (c >> 6)));
        out(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out(static_cast<char>(0xE0 | (c >> 12)));
        out(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out(static_cast<char>(0xF0 | (c >> 18)));
        out(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Appends the UTF-8 bytes of code point `c` to `text`.
inline void append_utf8(std::string& text, char32_t c)
{
    encode_utf8(c, [&](char byte) { text.push_back(byte); });
}

// The length of UTF-8 text in UTF-16 code units: one for each character, two for one beyond
// the Basic Multilingual Plane (a four-byte character, a surrogate pair).
std::size_t utf16_length(std::string_view utf8);

// The byte offset after the first `count` UTF-16 code units of the text: the end of the last
// whole character within them, so a count that ends inside a surrogate pair stops before it.
std::size_t bytes_of_units(std::string_view utf8, std::size_t count);

} // namespace present
