#pragma once

// What the Progress window reads of the record on disk, and does to it: every drill with the
// answer cells of the last 30 days (older answers show in no table), joined with the drills of
// this session that the file does not hold (not yet written, or kept in memory because writing
// failed); the CSV export; forgetting. A record that cannot be read is a notice, never an
// exception, and a file that does not exist yet is an empty record: reading never creates it.

#include <optional>
#include <string>
#include <vector>

#include "progress/drills.h"
#include "progress/words.h"
#include "record/drill.h"

namespace progress {

struct Reading {
    std::vector<Drill> drills;
    Trouble trouble { Trouble::None };
    std::string detail;
};

// Reads the record at `path` as of `now`. `session` are the drills that this window closed;
// `write_trouble` is the writer's line about what it could not write (empty: none).
Reading read_record(const std::string& path, Moment now, const std::vector<record::Drill>& session, const std::string& write_trouble);

// The drill of this session in the window's plain shape.
std::optional<Drill> from_session(const record::Drill& drill);

// Writes the drills as CSV to `to` and their answers to `answers_to`; what went wrong, or nothing.
std::optional<std::string> export_record(const std::string& path, const std::string& to, const std::string& answers_to);
// Where the answers go beside `to`: "drills.csv" gives "drills-answers.csv".
std::string answers_path(const std::string& to);

// Removes every drill from the record; what went wrong, or nothing.
std::optional<std::string> forget_record(const std::string& path);

} // namespace progress
