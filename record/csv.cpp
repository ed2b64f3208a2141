#include "csv.h"

namespace record {

namespace {

// One field, quoted where RFC 4180 needs it.
void field(std::string& out, const std::string& value)
{
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        out += value;
        return;
    }
    out += '"';
    for (char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void line(std::string& out, std::initializer_list<std::string> fields)
{
    bool first = true;
    for (const std::string& f : fields) {
        if (!first)
            out += ',';
        first = false;
        field(out, f);
    }
    out += "\r\n";
}

std::string yes(bool b) { return b ? "1" : "0"; }
std::string num(std::int64_t n) { return std::to_string(n); }

} // namespace

std::string drills_csv(const std::vector<Summary>& drills)
{
    std::string out;
    line(out, { "drill", "begun", "rows", "column digits", "row digits", "seconds", "cells right", "done", "stopped",
                  "length changed", "wrong answers", "refused keys" });
    for (const Summary& d : drills)
        line(out, { num(d.id), iso8601(d.begun), num(d.rows), d.col_digits, d.row_digits, num(d.seconds), num(d.cells_right),
                      yes(d.done), yes(d.stopped), yes(d.length_changed), num(d.wrong), num(d.refused) });
    return out;
}

std::string answers_csv(const std::vector<Summary>& drills, const std::function<std::vector<Answer>(const Summary&)>& answers_of)
{
    std::string out;
    line(out, { "drill", "begun", "row", "column", "right", "ms", "at ms", "value" });
    for (const Summary& d : drills) {
        const std::string begun = iso8601(d.begun);
        for (const Answer& a : answers_of(d)) {
            // The wrong values typed into the cell, then its right answer with its time.
            for (const Wrong& w : a.wrong)
                line(out, { num(d.id), begun, num(a.row), num(a.col), "0", "", num(w.at_ms), w.value });
            if (a.ms)
                line(out, { num(d.id), begun, num(a.row), num(a.col), "1", num(*a.ms), "", "" });
        }
    }
    return out;
}

} // namespace record
