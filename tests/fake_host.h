#pragma once

// A recording host for the core's tests: it counts beeps, remembers the end of the program,
// the run-time errors and the focus reports, and logs the changes that the form reports.

#include <deque>
#include <string>
#include <vector>

#include "app/form1.h"
#include "runtime/host.h"
#include "runtime/random.h"

class FakeHost : public rt::Host {
public:
    void changed(const rt::Control& control, rt::Property what) override
    {
        changes.push_back({ &control, what });
        if (what == rt::Property::Visible)
            log.push_back(control.name() + (control.Visible() ? " shown" : " hidden"));
        if (what == rt::Property::Text)
            log.push_back(control.name() + " text");
        if (what == rt::Property::Cell)
            log.push_back(control.name() + " cell");
    }
    void focus_changed(const rt::Control* control) override { focus_reports.push_back(control); }
    void timers_changed() override { ++timer_reports; }
    void beep() override
    {
        ++beeps;
        log.push_back("beep");
    }
    void end_program() override { ended = true; }
    void runtime_error(const rt::RuntimeError& error) override { errors.push_back(error.what()); }

    struct Change {
        const rt::Control* control;
        rt::Property what;
    };
    std::vector<Change> changes;
    std::vector<const rt::Control*> focus_reports;
    std::vector<std::string> log; // events in order, for tests that check the order of effects
    std::vector<std::string> errors;
    int timer_reports { 0 };
    int beeps { 0 };
    bool ended { false };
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
            form.edit(form.Text1, form.Text1.Text() + static_cast<char>(key));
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
