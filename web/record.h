#pragma once

// The page's side of the record of the drills: each drill that the recorder closes goes to the
// page's script (record.js) as JSON, which keeps it in the IndexedDB of the page's origin with
// the same fields as the desktop's database. The wall clock is the browser's.

#include <string>

#include "record/drill.h"

namespace webrecord {

// The drill as the page keeps it: the fields of the desktop's drill table, its answer cells
// with their wrong values, and its refused keys.
std::string to_json(const record::Drill& drill);
// Hands a drill to the page, which writes it when it can and keeps it for the session when not.
void keep(const record::Drill& drill);
// Date.now() and the local offset from UTC.
record::WallTime wall_now();

} // namespace webrecord
