#pragma once

// The record as CSV (RFC 4180: comma-separated, fields quoted where they hold a comma, a quote
// or a line break, quotes doubled, CRLF line ends), UTF-8, one header line; times in ISO 8601
// with the local offset. One table of drills and one of answers.

#include <string>
#include <vector>

#include "record/store.h"

namespace record {

std::string drills_csv(const std::vector<Summary>& drills);
// One line per answer judged in the drills listed: each cell's right answer with its time, and
// each wrong value typed, with the milliseconds since Start.
std::string answers_csv(Store& store, const std::vector<Summary>& drills);

} // namespace record
