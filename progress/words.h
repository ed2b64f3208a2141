#pragma once

// The Progress window's words: the summary that is its first text, the rows of the list of
// drills, the friendly words before the first sheet, the notice when the record cannot be read
// or written, and the comparison with the best time that a player hears at the end of a sheet.
// Dates are the player's local dates, from each drill's own offset; "now" is handed in.

#include <cstddef>
#include <cstdint>
#include <string>

#include "progress/history.h"

namespace progress {

// "18 Dec": the local day and month of a moment.
std::string day_month(std::int64_t utc, std::int32_t offset);
// "2026-12-18 14:05": the local date and time of a moment, to the minute.
std::string date_time(std::int64_t utc, std::int32_t offset);

// "Short: best 41 s (18 Dec). Last 7 sheets: median 47 s. Today: 3 sheets." Before the
// first done sheet of the length: "Short: no sheet done yet. Today: 0 sheets." Fewer than seven
// sheets: "Last 2 sheets: median 47 s.", "Last sheet: 47 s.". "Today" counts the done sheets of
// the length begun on the local day of `now`.
std::string summary(const History& history, Length length, Moment now);

// The words that stand in the window before the first drill is recorded.
inline constexpr const char* empty_state
    = "No sheets yet. Play a sheet in the drill window: its time, and how quickly you answered each sum, will show here.";

// What went wrong with the record, as the window tells it.
enum class Trouble : std::uint8_t { None, CannotRead, CannotWrite };
// One sentence or two, with `detail` (what the record says about the fault, may be empty):
// "Numora cannot read its record (the file is not a database). The drills of this session are
// kept until Numora closes." Empty for Trouble::None.
std::string notice(Trouble trouble, const std::string& detail);

// One row of the list of drills, newest first: the cells' texts and the row in words.
struct DrillRow {
    std::string when; // "2026-12-18 14:05"
    std::string length; // "Short"
    std::string seconds; // "47"
    std::string wrong; // "2"
    std::string done; // "done" or "not done"
};
inline constexpr const char* drill_columns[] = { "Date and time", "Length", "Seconds", "Wrong answers", "Done" };
inline constexpr std::size_t drill_column_count = 5;
// Row `row` of the list, 0 being the newest drill. `row` must be below the number of drills.
DrillRow drill_row(const History& history, std::size_t row);

// The files that the export suggests: the drills, and their answers beside them.
inline constexpr const char* export_file_name = "numora-drills.csv";
inline constexpr const char* export_answers_file_name = "numora-drills-answers.csv";
// The export's title, and what it tells once it is done: "The drills are in
// /home/ann/numora-drills.csv, their answers in /home/ann/numora-drills-answers.csv.", or
// where it failed: "The record could not be exported: disk full."
inline constexpr const char* export_title = "Export CSV";
std::string exported(const std::string& drills, const std::string& answers);
std::string export_failed(const std::string& error);

// What the end of a sheet adds to its narration, compared with the sheets before it (`before`
// holds them, not the sheet just done): "Your best on Short: 41." or, where the sheet beat every
// earlier one, "A new best on Short: the best was 41."; empty for the first done sheet of its
// length.
std::string comparison(const History& before, Length length, int seconds);

} // namespace progress
