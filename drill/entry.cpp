/*
 * Reduces an answer's text once, at construction, to its significant digits, so that equals
 * compares strings and converts no entry.
 */
#include "entry.h"

#include <algorithm>

namespace drill {

std::string_view trim(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

Entry::Entry(std::string_view text)
{
    const std::string_view digits = trim(text);
    m_number = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!m_number)
        return;
    const auto significant = digits.find_first_not_of('0');
    // An entry of zeros alone, such as "000", leaves m_digits empty, which stands for zero.
    if (significant != std::string_view::npos)
        m_digits = digits.substr(significant);
}

bool Entry::equals(long long value) const
{
    if (!m_number || value < 0)
        return false;
    if (value == 0)
        return m_digits.empty();
    // std::to_string writes no leading zeros either, so " 012 ", kept as "12", equals 12.
    return m_digits == std::to_string(value);
}

} // namespace drill
