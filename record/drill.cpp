/*
 * Derives a drill's totals from its cells and turns a wall-clock moment into text. The totals are
 * worked out anew at each call, so they follow changes made through cell(). iso8601() shifts the
 * moment by its offset, splits it into a day and the milliseconds of that day, and computes the
 * date itself.
 */
#include "drill.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib> // std::abs

namespace record {

std::int32_t Drill::cells_right() const
{
    return static_cast<std::int32_t>(std::count_if(answers.begin(), answers.end(), [](const Answer& a) { return a.ms.has_value(); }));
}

bool Drill::answered() const
{
    return std::any_of(answers.begin(), answers.end(), [](const Answer& a) { return a.ms || !a.wrong.empty(); });
}

std::int64_t Drill::answer_ms() const
{
    // As a recorded time runs from the previous right answer, the sum spans Start to the latest
    // first-right answer.
    std::int64_t sum = 0;
    for (const Answer& a : answers)
        sum += a.ms.value_or(0);
    return sum;
}

Answer* Drill::cell(std::int32_t r, std::int32_t c)
{
    if (r < 1 || r > rows || c < 1 || c > 10)
        return nullptr;
    // Ten cells to a row: row 2, column 4 is index 13. The size is checked too, as `answers` may
    // hold fewer cells than `rows` promises.
    const auto at = static_cast<std::size_t>((r - 1) * 10 + (c - 1));
    return at < answers.size() ? &answers[at] : nullptr;
}

const Answer* Drill::cell(std::int32_t r, std::int32_t c) const { return const_cast<Drill*>(this)->cell(r, c); }

namespace {

// The civil date of a day counted from 1970-01-01 (Howard Hinnant's days_from_civil, inverted).
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    // Counts from 0000-03-01, so that a leap day comes last in its year. Day 0 becomes 719468: era
    // 4, doe 135080, yoe 369, doy 306, mp 10, which is 1 January, and the last step lifts 1969 to
    // 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2)
        ++y;
}

// Rounds down below zero too: -1 ms belongs to day -1 and leaves 86399999 ms of that day.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

} // namespace

std::string iso8601(WallTime t)
{
    const std::int64_t local_ms = t.unix_ms + std::int64_t { t.offset_minutes } * 60'000;
    const std::int64_t days = floor_div(local_ms, 86'400'000);
    const std::int64_t ms_of_day = local_ms - days * 86'400'000;
    std::int64_t y;
    unsigned m, d;
    civil_from_days(days, y, m, d);
    const auto h = static_cast<int>(ms_of_day / 3'600'000);
    const auto min = static_cast<int>(ms_of_day / 60'000 % 60);
    const auto s = static_cast<int>(ms_of_day / 1000 % 60);
    const auto ms = static_cast<int>(ms_of_day % 1000);
    // The sign is printed apart, so -210 minutes come out as -03:30.
    const int off = std::abs(t.offset_minutes);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02d:%02d:%02d.%03d%c%02d:%02d", static_cast<long long>(y), m, d, h,
        min, s, ms, t.offset_minutes < 0 ? '-' : '+', off / 60, off % 60);
    return buffer;
}

} // namespace record
