#pragma once

// What a player who hears the window rather than sees it is told after each event: short by
// default, full on request (present/words.h has every word). After a right answer, the next task
// alone ("4 plus 7"), its row first where the row changes ("Row 2. 5 plus 3"); a wrong answer or
// a refused key by the warning sign's meaning; Start, Stop and a change of length in one short
// sentence each; the end of the sheet with its time and the best time of its length before it
// ("Sheet done in 47 seconds. Your best on Short: 41."); a cell clicked, or given back by the
// focus, in full. The words come from the facts that the event stated (rt::Fact), not from
// comparing the window before and after. It is accessibility information only: nothing here is
// drawn. A front-end hands each record of the form to one Narrator and gives the words to its
// platform's screen reader (a message on the focused object, a live region).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "runtime/flexgrid.h"
#include "runtime/form.h"
#include "runtime/update.h"
#include "words.h"

namespace present {

// How long the words of a key typed into the entry box (an answer, a refused key) wait for the
// player's next key before the screen reader gets them: a key within that time restarts the
// wait, and new words replace the waiting ones, so that after a burst of answers the first thing
// said is the task of the cell that is current now, not a queue of the tasks passed by. A player
// who waits to hear the task hears it this much later; the words of a click (Start, Stop, a
// length) are said at once.
inline constexpr int narration_pause_ms = 150;

// The best time of each sheet length, in seconds, by its answer rows (3, 5, 10): the fastest of
// the done sheets of that length. A length without a done sheet has no entry.
using BestTimes = std::map<std::int32_t, std::int32_t>;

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
    // left it). The words for one event's record, as sentences ("4 plus 7."); empty when the
    // event needs none (a tick, a digit typed, a Tab whose focus the screen reader tells by
    // itself); and what became of the warning sign's meaning.
    Narration narrate(const rt::Update& update);

    // The accessible name of the sign (a picture box): its meaning while it shows ("Wrong
    // answer"), else as present::name_of gives it.
    std::string sign_name(const rt::Control& sign) const;

    // The record of the earlier drills has been read (off the UI thread; the front-end hands its
    // best times over as soon as it has them). From then on the end of a sheet adds the
    // comparison with the best of its length before it: of the record and of the sheets done
    // since the narrator was made, which count whether or not the record was read yet. Until the
    // record is read, and where it cannot be, the end of a sheet is told without it.
    void record_read(const BestTimes& best);
    // The record was emptied (Forget everything): no sheet done before counts any more.
    void record_forgotten() { m_best.clear(); }

private:
    std::string words_for(const rt::Update& update);
    // The task of the current cell, its row first when the row is not the last one told.
    void tell_next_task(std::vector<std::string>& said);

    const rt::Form& m_form;
    const rt::FlexGrid* m_sheet { nullptr };
    // The row of the last task told, and the control that had the focus after the last record.
    std::int32_t m_told_row { -1 };
    const rt::Control* m_focus { nullptr };
    // Why the warning sign shows; empty while it is hidden or before the first reason.
    std::string m_alert;
    // The best times of the record (once it is read) and of the sheets done since.
    BestTimes m_best;
    bool m_record_read { false };
};

} // namespace present
