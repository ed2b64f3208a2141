/*
 * Turns each record of the form's events into the words a screen reader speaks, and keeps the
 * state this needs between records. narrate lets words_for choose the words, which also updates
 * the sign's meaning, the row last told and the best times; narrate then compares the meaning with
 * the one before. Records have to come in order, each while the form is still as its event left
 * it, because the current cell and the focus are read from the form itself.
 */
#include "narration.h"

#include <optional>
#include <vector>

#include "accessible.h"
#include "runtime/picturebox.h"
#include "runtime/textbox.h"

namespace present {

Narrator::Narrator(const rt::Form& form)
    : m_form(form)
    , m_focus(form.focused())
{
    // Without a grid m_sheet stays null; words_for then gives no words, though it still clears a
    // hidden sign's meaning.
    for (const rt::Control* control : form.controls())
        if (control->kind() == rt::Kind::Grid && !m_sheet)
            m_sheet = static_cast<const rt::FlexGrid*>(control);
}

std::string Narrator::sign_name(const rt::Control& sign) const
{
    if (sign.shown() && !m_alert.empty())
        return m_alert;
    return name_of(m_form, sign);
}

Narration Narrator::narrate(const rt::Update& update)
{
    const std::string alert = m_alert;
    Narration narration;
    narration.words = words_for(update);
    narration.sign_renamed = m_alert != alert;
    const rt::Fact* answered = update.fact(rt::FactKind::Answered);
    // Two wrong answers in a row alert twice, though the second leaves sign_renamed false, as the
    // meaning is the same text.
    narration.alerted = !m_alert.empty() && (update.fact(rt::FactKind::Refused) || (answered && !answered->right));
    // Set only after words_for, which compares the form's focus with the one left by the previous
    // record.
    m_focus = m_form.focused();
    return narration;
}

void Narrator::record_read(const BestTimes& best)
{
    m_record_read = true;
    // Keeps the faster time: with 41 from a sheet done since and 47 in the record, 41 stays.
    for (const auto& [rows, seconds] : best)
        if (const auto known = m_best.find(rows); known == m_best.end() || seconds < known->second)
            m_best[rows] = seconds;
}

void Narrator::tell_next_task(std::vector<std::string>& said)
{
    // Needs a sheet: words_for calls this only past its null check.
    const rt::FlexGrid& sheet = *m_sheet;
    std::string task = cell_task(sheet, sheet.Row(), sheet.Col());
    if (task.empty())
        return;
    if (!sheet.text_at(sheet.Row(), sheet.Col()).empty())
        task += ", answer " + sheet.text_at(sheet.Row(), sheet.Col());
    // The row is a part of its own, so that sentences makes it "Row 2." ahead of the task.
    if (sheet.Row() != m_told_row)
        said.push_back("row " + std::to_string(sheet.Row()));
    m_told_row = sheet.Row();
    said.push_back(task);
}

std::string Narrator::words_for(const rt::Update& update)
{
    // A hidden sign means nothing any more.
    for (const rt::ControlChange& change : update.controls)
        if (change.control->kind() == rt::Kind::PictureBox && change.has(rt::Property::Visible)
            && !change.control->shown())
            m_alert.clear();
    // At launch the screen reader tells the window and its focus.
    if (!m_sheet || update.event == rt::Event::Start)
        return {};
    const rt::FlexGrid& sheet = *m_sheet;

    if (update.fact(rt::FactKind::Refused)) {
        m_alert = refused_key;
        return sentences({ m_alert });
    }
    std::vector<std::string> said;
    if (const rt::Fact* answered = update.fact(rt::FactKind::Answered)) {
        if (!answered->right) {
            m_alert = wrong_answer;
            return sentences({ m_alert, cell_task(sheet, answered->row, answered->col) });
        }
        if (const rt::Fact* done = update.fact(rt::FactKind::SheetDone)) {
            m_told_row = -1;
            // Only this part goes through sentences, since best_comparison brings its own full
            // stop.
            std::string words = sentences({ "sheet done in " + count_of(done->seconds, "second") });
            // Compared with the best before this sheet, which then counts among them.
            const std::int32_t rows = sheet.Rows() - sheet.FixedRows();
            const auto best = m_best.find(rows);
            std::optional<std::int32_t> before;
            if (best != m_best.end())
                before = best->second;
            if (m_record_read)
                if (const std::string comparison = best_comparison(rows, before, done->seconds); !comparison.empty())
                    words += " " + comparison;
            // Kept even before the record is read, for record_read to merge with later. An equal
            // time changes nothing.
            if (!before || done->seconds < *before)
                m_best[rows] = done->seconds;
            return words;
        }
        tell_next_task(said);
        return sentences(said);
    }
    // From here the facts are tested independently, so a record that states several gets words for
    // each, in this order.
    if (update.fact(rt::FactKind::Started)) {
        m_told_row = -1;
        tell_next_task(said);
    }
    if (const rt::Fact* stopped = update.fact(rt::FactKind::Stopped))
        said.push_back("clock stopped at " + count_of(stopped->seconds, "second"));
    if (const rt::Fact* length = update.fact(rt::FactKind::LengthChanged)) {
        m_told_row = -1;
        said.push_back("sheet of " + count_of(length->rows, "row"));
    }
    // A cell clicked, or the focus handed back to the entry box that had it with the cell's text
    // loaded into the box (no focus moved for the screen reader to tell): the cell in full.
    const rt::Control* focus = m_form.focused();
    const bool in_entry = focus && focus->kind() == rt::Kind::TextBox;
    const rt::ControlChange* entry_change = in_entry ? update.change_of(*focus) : nullptr;
    const bool bounced = (update.event == rt::Event::Tab || update.event == rt::Event::Focus) && focus == m_focus
        && entry_change && entry_change->has(rt::Property::Text);
    // The row is told here in full, so a next task in the same row leaves it out.
    if ((update.event == rt::Event::GridClick && update.current) || bounced) {
        m_told_row = sheet.Row();
        said.push_back(current_description(sheet));
    }
    // Start leaves the entry box as it was: what is typed next is added to what it holds.
    if (update.fact(rt::FactKind::Started) && in_entry) {
        const std::string& held = static_cast<const rt::TextBox*>(focus)->Text();
        if (!held.empty())
            said.push_back("the entry box holds " + held);
    }
    return sentences(said);
}

} // namespace present
