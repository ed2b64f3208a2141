#pragma once

// The drills that the Progress window shows, as plain values: what a drill was (when it began,
// its length, the seconds its clock showed at the end, whether every cell was answered right)
// and, for each answer cell, its row and column digits, the milliseconds from the previous right
// answer (or from Start) to its right answer and every wrong value typed in it. The record of
// drills is read into this shape by one function (from_record), so that everything the window
// computes depends on these fields alone.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace progress {

// A sheet's length by its number of answer rows.
enum class Length : std::uint8_t { Short = 3, Middle = 5, Long = 10 };

inline constexpr Length lengths[] = { Length::Short, Length::Middle, Length::Long };

// "Short", "Middle", "Long": the drill window's own words for the lengths.
const char* length_name(Length length);
// The length with `rows` answer rows, if it is one of the three.
std::optional<Length> length_of_rows(int rows);

struct Answer {
    int row_digit { 0 };
    int col_digit { 0 };
    // From the previous right answer (or Start) to this cell's right answer; none while the
    // cell was never answered right.
    std::optional<std::int64_t> ms;
    std::vector<std::string> wrong; // the wrong values typed in the cell, in order
};

struct Drill {
    std::int64_t begun { 0 }; // seconds since 1970-01-01 UTC
    std::int32_t offset { 0 }; // the local time's offset from UTC then, in seconds
    Length length { Length::Short };
    int seconds { 0 }; // what the clock showed at the end
    bool done { false }; // every cell answered right
    int wrong { 0 }; // wrong answers in the whole sheet
    std::vector<Answer> answers;
};

// A moment, with the local offset that applies to it: the front-end's "now".
struct Moment {
    std::int64_t utc { 0 };
    std::int32_t offset { 0 };
};

// The local day of a moment, counted in days from 1970-01-01.
std::int64_t local_day(std::int64_t utc, std::int32_t offset);

} // namespace progress
