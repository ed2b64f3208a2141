#pragma once

// The host of the event-stream fuzzer: it counts what the form tells it instead of logging it,
// so that a stream of a million events runs in bounded memory, and it checks the host contract
// as the form keeps it: changes are told inside an event only, the focus and the timers once the
// outermost event has returned, and the focus is never told to rest on the grid.

#include <cstdio>
#include <string>

#include "runtime/flexgrid.h"
#include "runtime/form.h"
#include "runtime/host.h"

class RecordingHost : public rt::Host {
public:
    // The form whose calls are checked; set once the form exists.
    void watch(const rt::Form& form, const rt::FlexGrid& grid)
    {
        m_form = &form;
        m_grid = &grid;
    }

    void changed(const rt::Control& control, rt::Property what) override
    {
        ++changes;
        if (m_form && !m_form->busy())
            broken("a change was told outside an event");
        if (what == rt::Property::Cell && &control == m_grid
            && !m_grid->contains(m_grid->changed_row(), m_grid->changed_col()))
            broken("a changed cell lies outside the grid");
    }

    void focus_changed(const rt::Control* control) override
    {
        if (m_form && m_form->busy())
            broken("the focus was told while an event was still running");
        if (control && control == m_grid)
            broken("the host was told to put the focus on the grid");
        focus = control;
        focus_told = true;
    }

    void timers_changed() override
    {
        if (m_form && m_form->busy())
            broken("a timer change was told while an event was still running");
        ++timer_reports;
    }

    void beep() override { ++beeps; }
    void end_program() override { ended = true; }

    void runtime_error(const rt::RuntimeError& error) override
    {
        if (error_text.empty())
            error_text = error.what();
        ++errors;
    }

    // The first contract breach, if any; the fuzzer stops at it after the event.
    const char* breach { nullptr };

    long long changes { 0 };
    long long timer_reports { 0 };
    long long beeps { 0 };
    int errors { 0 };
    std::string error_text;
    const rt::Control* focus { nullptr };
    bool focus_told { false };
    bool ended { false };

private:
    void broken(const char* what)
    {
        if (!breach)
            breach = what;
    }

    const rt::Form* m_form { nullptr };
    const rt::FlexGrid* m_grid { nullptr };
};
