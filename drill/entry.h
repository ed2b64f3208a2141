#pragma once

// How the text of an answer reads as a number. An entry is a number only when, with leading and
// trailing spaces removed, it is a non-empty run of ASCII digits; its value is then compared
// exactly, whatever its length, so that no long entry can overflow into a right answer. Signs,
// points, exponents, hexadecimal prefixes, group separators and digits of other scripts make an
// entry that is no number at all. Nothing is read through a locale.

#include <string>
#include <string_view>

namespace drill {

class Entry {
public:
    explicit Entry(std::string_view text);

    bool is_zero() const { return m_number && m_digits.empty(); }
    // Whether the entry is a number of exactly this value.
    bool equals(long long value) const;

private:
    bool m_number { false };
    std::string m_digits; // the significant digits: no leading zeros, empty for zero
};

// The text with leading and trailing spaces (and only spaces) removed.
std::string_view trim(std::string_view text);

} // namespace drill
