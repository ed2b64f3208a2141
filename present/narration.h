#pragma once

// What a player who hears the window rather than sees it is told: the task of a cell in words,
// and after each event what it did to the drill: the cell to answer next and why the cursor went
// there (a right answer, a new sheet, a change of length, a click), a wrong answer or a refused
// key (the warning sign's meaning), the end of the sheet with the stopped time, and what the
// entry box already holds. It is accessibility information only: nothing here is drawn. A
// front-end hands each record of the form to one Narrator and gives the words to its platform's
// screen reader (a message on the focused object, a live region); the sign's accessible name is
// `Narrator::alert()` while it shows.

#include <cstdint>
#include <string>

#include "runtime/flexgrid.h"
#include "runtime/form.h"
#include "runtime/label.h"
#include "runtime/update.h"

namespace present {

// The task of an answer cell as the sheet shows it, its row and column and the sum of their
// header cells: "row 2, column 5: 3 plus 4". Empty for a header cell or a place off the grid.
std::string cell_task(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col);
// The task with the answer that stands in the cell: "row 2, column 5: 3 plus 4, answer 7";
// "row 2, column 5: 3 plus 4" while the cell is empty. Empty for a header cell.
std::string cell_description(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col);

// The meaning of the warning sign, by what made it show.
inline constexpr const char* wrong_answer = "Wrong answer";
inline constexpr const char* refused_key = "Digits only";

// What one event's record tells a player who hears the window.
struct Narration {
    std::string words; // as sentences; empty when the event needs none
    bool sign_renamed { false }; // the sign's meaning changed (or went): tools read its name anew
    bool alerted { false }; // the sign shows anew with a meaning: a screen reader's alert
};

class Narrator {
public:
    // Narrates the form's sheet: its first grid.
    explicit Narrator(const rt::Form& form);

    // Called from the host's update(), with each record in turn (it reads the form as the event
    // left it). The words for one event's record, as sentences ("Correct. Row 1, column 2: 4 plus 7.");
    // empty when the event needs none (a tick, a digit typed, Tab, whose focus the screen reader
    // tells by itself); and what became of the warning sign's meaning.
    Narration narrate(const rt::Update& update);

    // Why the warning sign shows ("Wrong answer", "Digits only"); empty while it is hidden or
    // before the first reason.
    const std::string& alert() const { return m_alert; }
    // The accessible name of the sign (a picture box) by that: its meaning while it shows
    // ("Wrong answer"), else as present::name_of gives it.
    std::string sign_name(const rt::Control& sign) const;

private:
    std::string words_for(const rt::Update& update);
    std::string seconds_text() const;

    const rt::Form& m_form;
    const rt::FlexGrid* m_sheet { nullptr };
    // The label that the clock's ticks write: the seconds display.
    const rt::Label* m_clock { nullptr };
    // The sheet's current cell as last narrated.
    std::int32_t m_row { 0 }, m_col { 0 };
    std::string m_alert;
};

} // namespace present
