#pragma once

// The one place where the record's drills (record/) become the Progress window's plain drills:
// the moment in seconds with its offset, the length by its rows, and each answer cell by its
// row and column digits.

#include <vector>

#include "progress/drills.h"
#include "record/drill.h"

namespace progress {

// A drill of the record, with its answer cells (none where they are not needed: a drill older
// than the table of facts shows only in the chart and the list). A drill of another number of
// rows than the three lengths is none.
std::optional<Drill> from_record(const record::Summary& summary, const std::vector<record::Answer>& answers);

} // namespace progress
