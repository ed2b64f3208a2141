/*
 * Serialises a closed drill to one JSON object and hands it to the page's script, and builds the
 * wall time from the browser's clock. The drill is only read, and the text lives no longer than
 * the call that passes it over.
 */
#include "record.h"

#include <emscripten/emscripten.h>

#include "json.h"

// UTF8ToString copies the bytes into a JavaScript string before numoraKeep runs, so the C++ buffer
// may be freed once this returns.
EM_JS(void, page_keep, (const char* drill), { Module.numoraKeep(UTF8ToString(drill)); });
// A double, because milliseconds since 1970 overflow a 32-bit int.
EM_JS(double, page_wall_ms, (), { return Date.now(); });
// getTimezoneOffset gives UTC minus local time, hence the sign change: two hours ahead of UTC
// reads -120 and becomes 120.
EM_JS(int, page_offset_minutes, (), { return -new Date().getTimezoneOffset(); });

namespace webrecord {

std::string to_json(const record::Drill& d)
{
    // Totalled over the cells: cells with 2, 0 and 1 wrong values give 3.
    std::int64_t wrong = 0;
    for (const record::Answer& a : d.answers)
        wrong += static_cast<std::int64_t>(a.wrong.size());
    Json json;
    json.begin_object();
    json.key("begun").value(record::iso8601(d.begun));
    json.key("begun_unix_ms").value(d.begun.unix_ms);
    json.key("utc_offset_min").value(d.begun.offset_minutes);
    json.key("rows").value(d.rows);
    json.key("col_digits").value(d.col_digits);
    json.key("row_digits").value(d.row_digits);
    json.key("seconds").value(d.seconds);
    json.key("cells_right").value(d.cells_right());
    json.key("done").value(d.done());
    json.key("stopped").value(d.stopped);
    json.key("length_changed").value(d.length_changed);
    json.key("wrong").value(wrong);
    json.key("refused").value(static_cast<std::int64_t>(d.refused.size()));
    json.key("answers").begin_array();
    for (const record::Answer& a : d.answers) {
        json.begin_object().key("row").value(a.row).key("col").value(a.col).key("ms");
        // Null marks a cell without a time, which keeps it apart from a time of 0.
        if (a.ms)
            json.value(*a.ms);
        else
            json.null();
        json.key("wrong").begin_array();
        for (const record::Wrong& w : a.wrong)
            json.begin_object().key("at_ms").value(w.at_ms).key("value").value(w.value).end_object();
        json.end_array().end_object();
    }
    json.end_array();
    json.key("refused_keys").begin_array();
    for (const record::Refusal& r : d.refused)
        json.begin_object().key("at_ms").value(r.at_ms).key("key").value(int { r.key }).end_object();
    json.end_array();
    json.end_object();
    return json.text();
}

void keep(const record::Drill& drill) { page_keep(to_json(drill).c_str()); }

record::WallTime wall_now() { return { static_cast<std::int64_t>(page_wall_ms()), page_offset_minutes() }; }

} // namespace webrecord
