#pragma once

// A recording host for the core's tests: it counts beeps, remembers the end of the program,
// the run-time errors and the focus reports, and logs the changes that the form reports.

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "app/form1.h"
#include "runtime/host.h"
#include "runtime/random.h"

class FakeHost : public rt::Host {
public:
    // The form whose running event a beep looks into, so that the log keeps the order of the
    // changes and the beeps inside one event.
    void watch(const rt::Form& form) { m_form = &form; }

    void update(const rt::Update& update) override
    {
        log_changes(update);
        m_logged.clear();
        for (const rt::ControlChange& change : update.controls)
            for (std::uint16_t bit = 1; bit != 0; bit = static_cast<std::uint16_t>(bit << 1))
                if (change.properties & bit)
                    changes.push_back({ change.control, static_cast<rt::Property>(bit) });
        if (update.focus_moved)
            focus_reports.push_back(update.focus);
        if (update.timers_changed)
            ++timer_reports;
        if (update.ended)
            ended = true;
        if (update.error)
            errors.push_back(*update.error);
        updates.push_back(update);
    }
    void beep() override
    {
        if (m_form)
            log_changes(m_form->pending());
        ++beeps;
        log.push_back("beep");
    }

    struct Change {
        const rt::Control* control;
        rt::Property what;
    };
    std::vector<Change> changes;
    std::vector<rt::Update> updates;
    std::vector<const rt::Control*> focus_reports;
    std::vector<std::string> log; // events in order, for tests that check the order of effects
    std::vector<std::string> errors;
    int timer_reports { 0 };
    int beeps { 0 };
    bool ended { false };

private:
    // Logs the changes of a record that a beep inside the same event has not logged already.
    void log_changes(const rt::Update& update)
    {
        std::vector<std::string> entries;
        for (const rt::ControlChange& change : update.controls) {
            const std::string& name = change.control->name();
            if (change.has(rt::Property::Text))
                entries.push_back(name + " text");
            if (change.has(rt::Property::Visible))
                entries.push_back(name + (change.control->Visible() ? " shown" : " hidden"));
        }
        for (const rt::CellChange& cell : update.cells)
            entries.push_back(cell.grid->name() + " cell");
        // Inside one record the order across controls and cells is not kept: log an entry box's
        // text first, then the cells that its Change mirrors it into, then what shows.
        std::stable_partition(entries.begin(), entries.end(), [](const std::string& e) { return e.ends_with(" text"); });
        std::stable_partition(entries.begin(), entries.end(), [](const std::string& e) { return !e.ends_with("shown") && !e.ends_with("hidden"); });
        std::vector<std::string> seen;
        for (const std::string& entry : entries) {
            seen.push_back(entry);
            if (std::count(m_logged.begin(), m_logged.end(), entry) >= std::count(seen.begin(), seen.end(), entry))
                continue;
            log.push_back(entry);
            m_logged.push_back(entry);
        }
    }

    const rt::Form* m_form { nullptr };
    std::vector<std::string> m_logged; // entries of the running event that a beep logged
};

// Gives the values it was handed, in order, then 0.
class ScriptedRandom : public rt::Random {
public:
    explicit ScriptedRandom(std::deque<float> values)
        : m_values(std::move(values))
    {
    }
    float next() override
    {
        if (m_values.empty())
            return 0.0f;
        float v = m_values.front();
        m_values.pop_front();
        return v;
    }

private:
    std::deque<float> m_values;
};

// The value that the generator must give for a digit d to be drawn.
inline float draw_for(int digit) { return (static_cast<float>(digit) - 1.0f) / 9.0f + 0.01f; }

// A launched window with a seeded generator, as the player first sees it.
struct Launched {
    FakeHost host;
    Form1 form { host };
    explicit Launched(std::uint64_t seed = 1)
    {
        host.watch(form);
        form.set_random(std::make_unique<rt::SeededRandom>(seed));
        form.start();
    }
};

// Types text into the entry box as the player would: each character passes the key filter, and
// one that comes back non-zero is applied to the box (Backspace removes the last character).
inline void type(Form1& form, std::string_view text)
{
    for (char ch : text) {
        const std::int16_t key = form.key_press(form.Text1, static_cast<std::int16_t>(static_cast<unsigned char>(ch)));
        if (key == 8) {
            std::string t = form.Text1.Text();
            if (!t.empty())
                t.pop_back();
            form.edit(form.Text1, t);
        } else if (key >= 32) {
            form.edit(form.Text1, form.Text1.Text().str() + static_cast<char>(key));
        }
    }
}

inline void enter(Form1& form) { form.key_press(form.Text1, 13); }

// The sum that the current cell asks for.
inline int expected_here(Form1& form)
{
    return (form.rowDigits(form.MSFlexGrid1.Row() - 1) + form.colDigits(form.MSFlexGrid1.Col() - 1)).value();
}

// Answers the current cell rightly, replacing whatever the entry box holds (after a wrap or a
// click on the grid it holds the cell's earlier answer).
inline void answer_right(Form1& form)
{
    form.edit(form.Text1, std::to_string(expected_here(form)));
    enter(form);
}
