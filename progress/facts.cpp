/*
 * Condenses the recent drills into one table of sums, with every text and colour a cell needs.
 * fact_table first gathers times and wrong answers by digit pair, then derives each cell's median,
 * words and band, and last ranks the cells that have a median. band_of and tenths supply the band
 * and the figure, and slowest_words only joins what the ranking left in the table.
 */
#include "progress/facts.h"

#include <algorithm>

namespace progress {

std::size_t band_of(std::int64_t ms)
{
    // A time equal to a limit belongs to the next band: 999 gives 0, 1000 gives 1. From 5000 on
    // the result is band_limits.size(), the last band.
    std::size_t band = 0;
    while (band < band_limits.size() && ms >= band_limits[band])
        ++band;
    return band;
}

std::string tenths(std::int64_t ms)
{
    // Adding 50 before the division rounds half up: 1449 gives 14, written 1.4, and 1450 gives 15,
    // written 1.5.
    const std::int64_t t = (ms + 50) / 100;
    return std::to_string(t / 10) + "." + std::to_string(t % 10);
}

std::string band_words(std::size_t band)
{
    auto seconds = [](std::int64_t ms) { return ms % 1000 == 0 ? std::to_string(ms / 1000) : tenths(ms); };
    if (band == 0)
        return "under " + seconds(band_limits[0]) + " s";
    if (band >= band_limits.size())
        return seconds(band_limits.back()) + " s or more";
    return seconds(band_limits[band - 1]) + " to " + seconds(band_limits[band]) + " s";
}

FactTable fact_table(const History& history, Moment now, const Palette& palette)
{
    std::array<std::array<std::vector<std::int64_t>, 9>, 9> times;
    FactTable table;
    const std::int64_t since = now.utc - fact_days * 86400;
    const auto& drills = history.drills();
    // Walks back from the end and stops at the first drill that is too old, which relies on the
    // drills being ordered by begun. A drill later than now is skipped instead, as those before it
    // may still count.
    for (auto drill = drills.rbegin(); drill != drills.rend() && drill->begun >= since; ++drill) {
        if (drill->begun > now.utc)
            continue;
        for (const Answer& answer : drill->answers) {
            if (answer.row_digit < 1 || answer.row_digit > 9 || answer.col_digit < 1 || answer.col_digit > 9)
                continue;
            const auto r = static_cast<std::size_t>(answer.row_digit - 1), c = static_cast<std::size_t>(answer.col_digit - 1);
            table.cells[r][c].wrong += static_cast<int>(answer.wrong.size());
            if (answer.ms)
                times[r][c].push_back(*answer.ms);
        }
    }
    // These point into table.cells, which stays in place while they are used; the chosen cells are
    // copied before the return.
    std::vector<const FactCell*> answered;
    for (std::size_t r = 0; r < 9; ++r)
        for (std::size_t c = 0; c < 9; ++c) {
            FactCell& cell = table.cells[r][c];
            cell.row_digit = static_cast<int>(r + 1);
            cell.col_digit = static_cast<int>(c + 1);
            cell.right = static_cast<int>(times[r][c].size());
            if (cell.wrong > 0)
                cell.wrong_text = std::to_string(cell.wrong) + " wrong";
            const std::string sum = std::to_string(r + 1) + " + " + std::to_string(c + 1) + ": ";
            if (times[r][c].empty()) {
                cell.figure = "–";
                cell.spoken = sum + (cell.wrong > 0 ? "no right answer yet, " + cell.wrong_text : "no answer yet");
                cell.look = { palette.empty_cell, palette.text };
                continue;
            }
            cell.median_ms = lower_median(times[r][c]);
            cell.figure = tenths(*cell.median_ms);
            cell.spoken = sum + cell.figure + " s" + (cell.wrong > 0 ? ", " + cell.wrong_text : "");
            // The band follows the exact median, not the rounded figure: 1960 ms reads 2.0 but is
            // coloured as 1.5 to 2 s.
            cell.look = palette.bands[band_of(*cell.median_ms)];
            answered.push_back(&cell);
        }
    const auto slower = [](const FactCell* a, const FactCell* b) {
        if (*a->median_ms != *b->median_ms)
            return *a->median_ms > *b->median_ms;
        if (a->wrong != b->wrong)
            return a->wrong > b->wrong;
        // The digits settle remaining ties, so the order is fully determined although partial_sort
        // is not stable.
        return a->row_digit != b->row_digit ? a->row_digit < b->row_digit : a->col_digit < b->col_digit;
    };
    const std::size_t count = std::min<std::size_t>(5, answered.size());
    std::partial_sort(answered.begin(), answered.begin() + static_cast<std::ptrdiff_t>(count), answered.end(), slower);
    for (std::size_t i = 0; i < count; ++i)
        table.slowest.push_back(*answered[i]);
    return table;
}

std::string slowest_words(const FactTable& table)
{
    if (table.slowest.empty())
        return "Slowest: none yet.";
    std::string words = "Slowest: ";
    for (std::size_t i = 0; i < table.slowest.size(); ++i) {
        const FactCell& cell = table.slowest[i];
        words += (i ? ", " : "") + std::to_string(cell.row_digit) + " + " + std::to_string(cell.col_digit) + " (" + cell.figure + " s)";
    }
    return words + ".";
}

} // namespace progress
