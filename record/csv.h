#pragma once

// The record as CSV (RFC 4180: comma-separated, fields quoted where they hold a comma, a quote
// or a line break, quotes doubled, CRLF line ends), UTF-8, one header line; times in ISO 8601
// with the local offset. One table of drills and one of answers. The text alone: where the
// drills come from (the SQLite store, the browser's IndexedDB) and where the text goes is the
// caller's, so that every front-end exports the same files.

#include <functional>
#include <string>
#include <vector>

#include "record/drill.h"

namespace record {

std::string drills_csv(const std::vector<Summary>& drills);
// One line per answer judged in the drills listed: each cell's right answer with its time, and
// each wrong value typed, with the milliseconds since Start. `answers_of` gives a drill's
// answer cells, row by row.
std::string answers_csv(const std::vector<Summary>& drills, const std::function<std::vector<Answer>(const Summary&)>& answers_of);

} // namespace record
