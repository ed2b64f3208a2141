#pragma once

// Every word that Numora gives to assistive tools, in one place, the same on every front-end:
// the names that are not a caption, the descriptions of the entry box and the sheet, the meanings
// of the warning sign, and the pieces of the sentences that the narrator speaks. Short by
// default, full on request: what is spoken after each answer is the next task alone ("4 plus 7"),
// and the full place of a cell ("row 2, column 5: 4 plus 7, answer 11") is what the entry box and
// the sheet are described by, which a screen reader's "where am I" reads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/flexgrid.h"

namespace present {

// The sheet's accessible name.
inline constexpr const char* sheet_name = "Sheet";
// The meaning of the warning sign, by what made it show.
inline constexpr const char* wrong_answer = "Wrong answer";
inline constexpr const char* refused_key = "Digits only";
// The sign's name while it shows without a meaning: its picture's ("warning sign").
std::string sign_words(const std::string& picture);

// The task of an answer cell, the sum of its row's and its column's header digits: "4 plus 7".
// Empty for a header cell, a place off the grid, or a header without its digit.
std::string cell_task(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col);
// Where an answer cell is: "row 2, column 5"; empty for a header cell or a place off the grid.
std::string cell_place(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col);
// An answer cell in full, its place, its task and the answer that stands in it: "row 2, column
// 5: 4 plus 7, answer 11"; "row 2, column 5: 4 plus 7" while it is empty. Empty for a header.
std::string cell_description(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col);
// An answer cell's place and task without its answer: "row 2, column 5: 4 plus 7".
std::string cell_place_and_task(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col);
// The current cell in full (cell_description).
std::string current_description(const rt::FlexGrid& grid);

// "1 second", "3 seconds", "5 rows".
std::string count_of(std::int32_t number, const char* unit);

// "Short", "Middle", "Long": the drill window's own words for a sheet of 3, 5 or 10 answer rows;
// empty for any other count.
const char* length_name(std::int32_t rows);
// What the end of a sheet of `rows` answer rows adds to its narration, compared with `best`, the
// fastest done sheet of that length before it: "Your best on Short: 41." or, where the sheet
// beat it, "A new best on Short: the best was 41."; empty for the first done sheet of its length.
std::string best_comparison(std::int32_t rows, std::optional<std::int32_t> best, std::int32_t seconds);

// Sentences, each begun with a capital and ended with a full stop, one space apart; empty parts
// are left out.
std::string sentences(const std::vector<std::string>& parts);

} // namespace present
