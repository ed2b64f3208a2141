#pragma once

// The table of facts: the nine row digits by the nine column digits, each cell the median time
// of that sum's right answers over the last 30 days and its wrong answers in that time, in a
// band of colour from quick to slow with its figure written in it, and the five slowest sums
// named. Sums from sheets of every length count: a fact is the same on any sheet.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "progress/history.h"
#include "progress/theme.h"

namespace progress {

// How far back the table looks.
inline constexpr std::int64_t fact_days = 30;

// The upper limits of the bands but the last, in milliseconds: under 1 s, 1 to 1.5 s, ...
inline constexpr std::array<std::int64_t, band_count - 1> band_limits { 1000, 1500, 2000, 3000, 5000 };
// The band of a median time: the first whose limit it stays under.
std::size_t band_of(std::int64_t ms);
// "under 1 s", "1 to 1.5 s", ..., "5 s or more".
std::string band_words(std::size_t band);

// A time as the table writes it: seconds to the tenth, "1.4" (rounded half up).
std::string tenths(std::int64_t ms);

struct FactCell {
    int row_digit { 0 }, col_digit { 0 };
    std::optional<std::int64_t> median_ms; // of the right answers; none without one
    int right { 0 }; // right answers counted
    int wrong { 0 }; // wrong values typed
    std::string figure; // "1.4", or "–" without a right answer
    std::string wrong_text; // "2 wrong", empty without a wrong answer
    // The cell in words, with its sum, which a screen reader reading a whole row of the table
    // would otherwise not tell: "7 + 8: 1.4 s, 2 wrong"; "7 + 8: no answer yet".
    std::string spoken;
    Band look; // its fill and the colour of its figure
};

struct FactTable {
    // cells[r - 1][c - 1] is row digit r plus column digit c.
    std::array<std::array<FactCell, 9>, 9> cells;
    // The five slowest sums with a right answer, slowest first (by median, then by more wrong
    // answers, then by row and column digit); copies, so that the table copies whole.
    std::vector<FactCell> slowest;

    const FactCell& cell(int row_digit, int col_digit) const { return cells[row_digit - 1][col_digit - 1]; }
};

// The table as of `now`: answers of drills begun in the 30 days before it count.
FactTable fact_table(const History& history, Moment now, const Palette& palette);

// "Slowest: 7 + 8 (3.2 s), 9 + 6 (3.0 s), ..."; "Slowest: none yet." while no sum has a right
// answer.
std::string slowest_words(const FactTable& table);

// The words of the table's headers and its name.
inline constexpr const char* fact_table_name = "Facts: median seconds to the right answer, last 30 days";
inline constexpr const char* fact_rows_words = "Row digit";
inline constexpr const char* fact_columns_words = "Column digit";
inline constexpr const char* fact_legend_words = "Quick to slow:";

} // namespace progress
