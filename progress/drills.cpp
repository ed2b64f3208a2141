/*
 * Maps row counts to lengths and moments to local days.
 */
#include "progress/drills.h"

#include "present/words.h"

namespace progress {

const char* length_name(Length length) { return present::length_name(static_cast<std::int32_t>(length)); }

std::optional<Length> length_of_rows(int rows)
{
    for (Length length : lengths)
        if (static_cast<int>(length) == rows)
            return length;
    return std::nullopt;
}

std::int64_t local_day(std::int64_t utc, std::int32_t offset)
{
    const std::int64_t local = utc + offset;
    // Division truncates toward zero, so negative times are rounded down by hand: -1 gives -(86400
    // / 86400) = -1.
    return local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
}

} // namespace progress
