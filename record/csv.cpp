/*
 * Builds the two export tables in memory, one string per call. line() joins quoted fields and ends
 * them with CRLF; it writes both headers and the rows of the drills table. The answers table
 * appends its pieces itself, so its commas have to match its header by hand.
 */
#include "csv.h"

#include <charconv>

namespace record {

namespace {

// One field, quoted where RFC 4180 needs it.
void field(std::string& out, const std::string& value)
{
    // An empty value comes out as nothing between its commas, and a"b as "a""b".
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

void number(std::string& out, std::int64_t n)
{
    // The longest 64-bit value takes 20 characters with its sign. to_chars writes no terminating
    // zero, hence the append up to `end`.
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, n).ptr;
    out.append(text, end);
}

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
    // Written a field at a time: a record's answers run to millions of lines.
    std::string cell;
    for (const Summary& d : drills) {
        // The two leading columns are the same for a whole drill, so they are built once and
        // copied in front of its cells.
        std::string drill;
        field(drill, num(d.id));
        drill += ',';
        field(drill, iso8601(d.begun));
        drill += ',';
        for (const Answer& a : answers_of(d)) {
            cell = drill;
            number(cell, a.row);
            cell += ',';
            number(cell, a.col);
            cell += ',';
            // The wrong values typed into the cell, then its right answer with its time.
            for (const Wrong& w : a.wrong) {
                out += cell;
                // The empty column is "ms": a wrong value 42 at 1500 ms ends its line with
                // 0,,1500,42.
                out += "0,,";
                number(out, w.at_ms);
                out += ',';
                field(out, w.value);
                out += "\r\n";
            }
            if (a.ms) {
                out += cell;
                out += "1,";
                number(out, *a.ms);
                // Here "at ms" and "value" stay empty: a cell answered right in 900 ms ends with
                // 1,900,, instead.
                out += ",,\r\n";
            }
        }
    }
    return out;
}

} // namespace record
