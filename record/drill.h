#pragma once

// One drill as Numora remembers it: when it began, the sheet it was played on, how long each
// answer cell took to be answered right and every wrong value typed into it, the keys refused,
// whether Stop was pressed or the length changed, the seconds the clock showed at its end and
// whether the sheet was done. A drill is built from the facts that the window's events state
// (recorder.h); it is plain data, so that storage, export and any view read the same thing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace record {

// A moment on the wall clock, as the front-end reads it: milliseconds since 1970-01-01 UTC,
// and the local time's offset from UTC in minutes (east positive) at that moment.
struct WallTime {
    std::int64_t unix_ms { 0 };
    std::int32_t offset_minutes { 0 };
    friend bool operator==(const WallTime&, const WallTime&) = default;
};

// A wrong value typed into a cell, or a refused key, with the milliseconds since Start.
struct Wrong {
    std::int64_t at_ms { 0 };
    std::string value {};
    friend bool operator==(const Wrong&, const Wrong&) = default;
};
struct Refusal {
    std::int64_t at_ms { 0 };
    std::int16_t key { 0 };
    friend bool operator==(const Refusal&, const Refusal&) = default;
};

// One answer cell of the sheet (row 1 to rows, column 1 to 10).
struct Answer {
    std::int32_t row { 0 }, col { 0 };
    // Milliseconds from the drill's previous right answer (or from Start) to this cell's first
    // right answer; nothing while the cell was never answered right.
    std::optional<std::int64_t> ms {};
    // Every wrong value judged in this cell, in order (also after it was answered right).
    std::vector<Wrong> wrong {};
    friend bool operator==(const Answer&, const Answer&) = default;
};

struct Drill {
    WallTime begun {};
    std::int32_t rows { 0 };           // 3, 5 or 10
    std::string col_digits {};         // the ten column digits, "1" to "9" each
    std::string row_digits {};         // the digits of the sheet's rows, one per row
    std::vector<Answer> answers {};    // rows × 10 cells, row by row
    std::vector<Refusal> refused {};   // the keys refused, in order
    bool stopped { false };            // Stop was pressed during the drill
    bool length_changed { false };     // the drill ended because another length was chosen
    std::int32_t seconds { 0 };        // what the clock showed when the drill ended
    // How many of the sheet's cells were answered right (the clock stops at the last cell
    // answered right, even when others never were).
    std::int32_t cells_right() const;
    // Done only when every cell of the sheet was answered right.
    bool done() const { return rows > 0 && cells_right() == rows * 10; }
    // Whether anything was answered, right or wrong (a drill without answers is not kept).
    bool answered() const;
    // The sum of the answer times of the cells answered right.
    std::int64_t answer_ms() const;
    // The cell at row r, column c of the sheet (1-based), nullptr outside it.
    Answer* cell(std::int32_t r, std::int32_t c);
    const Answer* cell(std::int32_t r, std::int32_t c) const;
    friend bool operator==(const Drill&, const Drill&) = default;
};

// One drill as the list of drills shows it: everything but its cells.
struct Summary {
    std::int64_t id { 0 };
    WallTime begun {};
    std::int32_t rows { 0 };
    std::string col_digits {}, row_digits {};
    std::int32_t seconds { 0 };
    std::int32_t cells_right { 0 };
    bool done { false };
    bool stopped { false };
    bool length_changed { false };
    std::int32_t wrong { 0 };    // wrong values in all its cells
    std::int32_t refused { 0 };  // keys refused
    friend bool operator==(const Summary&, const Summary&) = default;
};

// The moment in ISO 8601 local time with its offset, to the millisecond:
// "2026-12-19T07:30:05.250+01:00" (no locale, no clock read).
std::string iso8601(WallTime t);

} // namespace record
