/*
 * Puts the history's figures and the record's troubles into English sentences and table cells.
 * Times become local by adding an offset in seconds to the UTC moment, each drill using its own,
 * so a drill keeps the date it had where it was played. Best times and medians are asked of
 * History, and the wording of a comparison is left to present.
 */
#include "progress/words.h"

#include <chrono>
#include <cstdio>

#include "present/words.h"

namespace progress {

namespace {

constexpr const char* months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

// The local day number is treated as a UTC day, which lets the calendar conversion work without a
// time zone database.
std::chrono::year_month_day date_of(std::int64_t utc, std::int32_t offset)
{
    return std::chrono::year_month_day { std::chrono::sys_days { std::chrono::days { local_day(utc, offset) } } };
}

std::string number(long long value) { return std::to_string(value); }

std::string sheets(std::size_t count) { return number(static_cast<long long>(count)) + (count == 1 ? " sheet" : " sheets"); }

} // namespace

std::string day_month(std::int64_t utc, std::int32_t offset)
{
    const auto date = date_of(utc, offset);
    // Months count from 1 and the array from 0.
    return number(static_cast<unsigned>(date.day())) + " " + months[static_cast<unsigned>(date.month()) - 1];
}

std::string date_time(std::int64_t utc, std::int32_t offset)
{
    const auto date = date_of(utc, offset);
    const std::int64_t local = utc + offset;
    // The remainder of a negative number is negative, so a day is added and the remainder taken
    // again: a local time of -60 becomes 86340, which is minute 1439, or 23:59.
    const std::int64_t minute_of_day = ((local % 86400) + 86400) % 86400 / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
        static_cast<unsigned>(date.day()), static_cast<int>(minute_of_day / 60), static_cast<int>(minute_of_day % 60));
    return text;
}

std::string summary(const History& history, Length length, Moment now)
{
    std::string words = length_name(length);
    const auto& done = history.done(length);
    if (const auto best = history.best(length)) {
        const Drill& drill = history.drills()[*best];
        words += ": best " + number(drill.seconds) + " s (" + day_month(drill.begun, drill.offset) + ").";
        // The value is there whenever a best is: both come from the same list of done sheets, and
        // trend_sheets is above 0.
        const int median = *history.median_of_last(length, trend_sheets);
        if (done.size() == 1)
            words += " Last sheet: " + number(median) + " s.";
        else
            words += " Last " + sheets(std::min(done.size(), trend_sheets)) + ": median " + number(median) + " s.";
    } else {
        words += ": no sheet done yet.";
    }
    const std::int64_t today = local_day(now.utc, now.offset);
    std::size_t count = 0;
    // Sheets are ordered by moment, but their offsets may differ, so local days can be out of
    // order near midnight. With today as day 100, sheets of days 101 and 99 are passed over
    // uncounted, and one of day 98 ends the walk.
    for (auto i = done.rbegin(); i != done.rend(); ++i) {
        const Drill& drill = history.drills()[*i];
        const std::int64_t day = local_day(drill.begun, drill.offset);
        if (day == today)
            ++count;
        else if (day < today - 1) // offsets differ by at most a day: older sheets are all earlier
            break;
    }
    return words + " Today: " + sheets(count) + ".";
}

std::string notice(Trouble trouble, const std::string& detail)
{
    // Without a detail the brackets go too, leaving the sentence whole.
    const std::string why = detail.empty() ? "" : " (" + detail + ")";
    switch (trouble) {
    case Trouble::None:
        return {};
    case Trouble::CannotRead:
        return "Numora cannot read its record" + why + ". The drills of this session are kept until Numora closes.";
    case Trouble::CannotWrite:
        return "Numora cannot write its record" + why + ". The drills of this session are kept until Numora closes.";
    }
    return {};
}

std::string exported(const std::string& drills, const std::string& answers)
{
    return "The drills are in " + drills + ", their answers in " + answers + ".";
}

// The full stop is added here, so `error` should come without one.
std::string export_failed(const std::string& error)
{
    return "The record could not be exported: " + error + ".";
}

DrillRow drill_row(const History& history, std::size_t row)
{
    // The history is oldest first and the list newest first: of five drills, row 0 reads index 4
    // and row 4 reads index 0. A row past the end would wrap the unsigned index.
    const Drill& drill = history.drills()[history.drills().size() - 1 - row];
    return { date_time(drill.begun, drill.offset), length_name(drill.length), number(drill.seconds), number(drill.wrong),
        drill.done ? "done" : "not done" };
}

std::string comparison(const History& before, Length length, int seconds)
{
    const auto best = before.best(length);
    // The length crosses over as its enumerator's number, so renumbering Length changes what
    // present receives. With no done sheet before, the best is passed as nothing rather than as 0
    // seconds.
    return present::best_comparison(static_cast<std::int32_t>(length), best ? std::optional(before.drills()[*best].seconds) : std::nullopt, seconds);
}

} // namespace progress
