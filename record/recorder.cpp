/*
 * Keeps at most one drill open and fills it from the facts in the order they come. Started opens
 * it, and several other facts, or the program's end, lead to close(), which alone calls the sink.
 * Times inside a drill come from the facts; only its beginning comes from the wall clock.
 */
#include "recorder.h"

namespace record {

void Recorder::observe(const rt::Update& update, WallTime now)
{
    for (const rt::Fact& fact : update.facts) {
        switch (fact.kind) {
        case rt::FactKind::Started: {
            // A drill still in play ends here, with the seconds that the last fact gave it.
            close();
            Drill d;
            d.begun = now;
            d.rows = fact.rows;
            for (std::int8_t digit : fact.col_digits)
                d.col_digits += static_cast<char>('0' + digit);
            for (std::int8_t digit : fact.row_digits)
                d.row_digits += static_cast<char>('0' + digit);
            for (std::int32_t r = 1; r <= fact.rows; ++r)
                for (std::int32_t c = 1; c <= 10; ++c)
                    d.answers.push_back({ .row = r, .col = c });
            m_open = std::move(d);
            m_started = m_last_right = fact.at;
            break;
        }
        case rt::FactKind::Answered: {
            if (!m_open)
                break;
            Answer* cell = m_open->cell(fact.row, fact.col);
            if (!cell)
                break;
            // A wrong value leaves m_last_right alone, so the time spent on it counts towards the
            // next right answer.
            if (!fact.right) {
                cell->wrong.push_back({ fact.at - m_started, fact.value });
            } else if (!cell->ms) {
                // With Start at 1000, right answers at 3000 and 4500 give 2000 and 1500. A cell
                // answered right again keeps its first time.
                cell->ms = fact.at - m_last_right;
                m_last_right = fact.at;
            }
            break;
        }
        case rt::FactKind::Refused:
            if (m_open)
                m_open->refused.push_back({ fact.at - m_started, fact.key });
            break;
        // Stop marks the drill but does not close it, so later answers still go into it.
        case rt::FactKind::Stopped:
            if (m_open) {
                m_open->stopped = true;
                m_open->seconds = fact.seconds;
            }
            break;
        case rt::FactKind::Counted:
            if (m_open)
                m_open->seconds = fact.seconds;
            break;
        case rt::FactKind::SheetDone:
            if (m_open) {
                m_open->seconds = fact.seconds;
                close();
            }
            break;
        case rt::FactKind::LengthChanged:
            if (m_open) {
                m_open->length_changed = true;
                close();
            }
            break;
        }
    }
    if (update.ended)
        close();
}

void Recorder::close()
{
    if (!m_open)
        return;
    // Emptied before the sink runs, so open() already reports no drill while the sink works.
    Drill d = std::move(*m_open);
    m_open.reset();
    if (d.answered())
        m_sink(std::move(d));
}

} // namespace record
