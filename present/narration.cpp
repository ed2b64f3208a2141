#include "narration.h"

#include <vector>

#include "accessible.h"
#include "runtime/picturebox.h"
#include "runtime/keys.h"
#include "runtime/textbox.h"

namespace present {

namespace {

bool is_answer_cell(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col)
{
    return grid.contains(row, col) && !grid.is_fixed(row, col);
}

std::string count_of(const std::string& number, const char* unit)
{
    return number + " " + unit + (number == "1" ? "" : "s");
}

// Sentences, each begun with a capital and ended with a full stop, one space apart.
std::string sentences(const std::vector<std::string>& parts)
{
    std::string text;
    for (std::string part : parts) {
        if (part.empty())
            continue;
        if (part[0] >= 'a' && part[0] <= 'z')
            part[0] = static_cast<char>(part[0] - 'a' + 'A');
        if (!text.empty())
            text += ' ';
        text += part + '.';
    }
    return text;
}

} // namespace

std::string cell_task(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col)
{
    if (!is_answer_cell(grid, row, col))
        return {};
    std::string task = "row " + std::to_string(row) + ", column " + std::to_string(col);
    const std::string& left = grid.FixedCols() > 0 ? grid.text_at(row, 0) : std::string {};
    const std::string& top = grid.FixedRows() > 0 ? grid.text_at(0, col) : std::string {};
    if (!left.empty() && !top.empty())
        task += ": " + left + " plus " + top;
    return task;
}

std::string cell_description(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col)
{
    std::string description = cell_task(grid, row, col);
    if (!description.empty() && !grid.text_at(row, col).empty())
        description += ", answer " + grid.text_at(row, col);
    return description;
}

Narrator::Narrator(const rt::Form& form)
    : m_form(form)
{
    for (const rt::Control* control : form.controls())
        if (control->kind() == rt::Kind::Grid && !m_sheet)
            m_sheet = static_cast<const rt::FlexGrid*>(control);
    if (m_sheet) {
        m_row = m_sheet->Row();
        m_col = m_sheet->Col();
    }
}

std::string Narrator::sign_name(const rt::Control& sign) const
{
    if (sign.shown() && !m_alert.empty())
        return m_alert;
    return name_of(m_form, sign);
}

std::string Narrator::seconds_text() const
{
    const std::string shown = m_clock ? m_clock->Caption() : std::string {};
    return count_of(shown.empty() ? "0" : shown, "second");
}

Narration Narrator::narrate(const rt::Update& update)
{
    const std::string alert = m_alert;
    Narration narration;
    narration.words = words_for(update);
    narration.sign_renamed = m_alert != alert;
    narration.alerted = update.event == rt::Event::Key && update.beeps > 0 && !m_alert.empty();
    return narration;
}

std::string Narrator::words_for(const rt::Update& update)
{
    // The seconds display is the label that the clock's ticks write.
    if (update.event == rt::Event::Tick)
        for (const rt::ControlChange& change : update.controls)
            if (change.control->kind() == rt::Kind::Label && change.has(rt::Property::Caption))
                m_clock = static_cast<const rt::Label*>(change.control);
    // A hidden sign means nothing any more.
    for (const rt::ControlChange& change : update.controls)
        if (change.control->kind() == rt::Kind::PictureBox && change.has(rt::Property::Visible)
            && !change.control->shown())
            m_alert.clear();
    if (!m_sheet)
        return {};
    const rt::FlexGrid& sheet = *m_sheet;
    const bool moved = sheet.Row() != m_row || sheet.Col() != m_col;
    m_row = sheet.Row();
    m_col = sheet.Col();
    // At launch the screen reader tells the window and its focus.
    if (update.event == rt::Event::Start)
        return {};

    std::vector<std::string> said;
    const bool enter = update.event == rt::Event::Key && update.key == rt::key_enter;
    // A beep in the entry box is its warning: a wrong answer at Enter, a refused key otherwise.
    if (update.event == rt::Event::Key && update.beeps > 0) {
        m_alert = enter ? wrong_answer : refused_key;
        said.push_back(m_alert);
        if (enter) // the same cell again
            said.push_back(cell_task(sheet, m_row, m_col));
        return sentences(said);
    }

    const rt::ControlChange* change = update.change_of(sheet);
    const bool reshaped = change && change->has(rt::Property::Shape);
    bool headers = false;
    for (const rt::CellChange& cell : update.cells)
        headers = headers || (cell.grid == &sheet && sheet.is_fixed(cell.row, cell.col));
    const bool first_cell = m_row == sheet.FixedRows() && m_col == sheet.FixedCols();

    if (enter && moved) {
        said.push_back("correct");
        // The last answer sends the cursor back to the first cell.
        if (first_cell)
            said.push_back("sheet done in " + seconds_text());
    }
    if (update.event == rt::Event::Click && update.timers_changed && !update.next_due)
        said.push_back("clock stopped at " + seconds_text());
    if (reshaped)
        said.push_back("sheet of " + count_of(std::to_string(sheet.Rows() - sheet.FixedRows()), "row"));
    if (moved || reshaped || headers) {
        said.push_back(cell_description(sheet, m_row, m_col));
        // What the entry box holds already: typing adds to it.
        const rt::Control* focus = m_form.focused();
        if (focus && focus->kind() == rt::Kind::TextBox) {
            const std::string& held = static_cast<const rt::TextBox*>(focus)->Text();
            if (!held.empty())
                said.push_back("the entry box holds " + held);
        }
    }
    return sentences(said);
}

} // namespace present
