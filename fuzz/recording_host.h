#pragma once

// The host of the event-stream fuzzer: it counts what the form tells it instead of logging it,
// so that a stream of a million events runs in bounded memory, and it checks the host contract
// as the form keeps it: one record per event, handed over once the outermost event has returned,
// every changed cell inside the grid, the current cell reported with its final place and text,
// and the focus never told to rest on the grid. It also checks the facts that each record
// states (a wrong answer and a refused key beep; the end of a sheet leaves no tick due) and
// hands every record to the recorder of the drills, whose every closed drill must be whole.

#include <cstdio>
#include <string>

#include "record/recorder.h"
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

    void update(const rt::Update& update) override
    {
        ++updates;
        changes += static_cast<long long>(update.controls.size() + update.cells.size());
        if (m_form && !m_form->pending().controls.empty())
            broken("the record was handed over with changes still pending");
        for (const rt::CellChange& cell : update.cells)
            if (cell.grid == m_grid && !m_grid->contains(cell.row, cell.col))
                broken("a changed cell lies outside the grid");
        if (update.current && update.current->grid == m_grid
            && (update.current->row != m_grid->Row() || update.current->col != m_grid->Col()
                || update.current->text != m_grid->Text()))
            broken("the current cell was reported other than the event left it");
        if (m_form && update.next_due != (m_form->ended() ? std::nullopt : m_form->next_due()))
            broken("the record's next tick is not the form's");
        if (update.focus_moved) {
            if (update.focus && update.focus == m_grid)
                broken("the host was told to put the focus on the grid");
            focus = update.focus;
            focus_told = true;
        }
        if (update.timers_changed)
            ++timer_reports;
        if (update.ended)
            ended = true;
        if (update.error) {
            if (error_text.empty())
                error_text = *update.error;
            ++errors;
        }
        int beeping = 0;
        for (const rt::Fact& fact : update.facts) {
            if (fact.kind == rt::FactKind::Refused || (fact.kind == rt::FactKind::Answered && !fact.right))
                ++beeping;
            if (fact.kind == rt::FactKind::SheetDone && update.next_due)
                broken("the end of the sheet was stated with a tick still due");
        }
        if (update.beeps < beeping)
            broken("a wrong answer or a refused key was stated without its beep");
        m_recorder.observe(update, { 0, 0 });
    }

    void beep() override
    {
        if (m_form && !m_form->busy())
            broken("a beep came outside an event");
        ++beeps;
    }

    // The first contract breach, if any; the fuzzer stops at it after the event.
    const char* breach { nullptr };

    long long updates { 0 };
    long long changes { 0 };
    long long timer_reports { 0 };
    long long beeps { 0 };
    int errors { 0 };
    std::string error_text;
    const rt::Control* focus { nullptr };
    bool focus_told { false };
    bool ended { false };

    long long drills { 0 };
    long long drills_done { 0 };

private:
    void broken(const char* what)
    {
        if (!breach)
            breach = what;
    }

    // A drill as the recorder closes it: one answer per cell of its sheet, in order, times that
    // never run backwards, and done only with every cell answered right.
    void closed(const record::Drill& d)
    {
        ++drills;
        if (d.done())
            ++drills_done;
        if ((d.rows != 3 && d.rows != 5 && d.rows != 10) || d.answers.size() != static_cast<std::size_t>(d.rows) * 10
            || d.col_digits.size() != 10 || d.row_digits.size() != static_cast<std::size_t>(d.rows))
            broken("a drill was closed with another shape than its sheet's");
        for (std::size_t i = 0; i < d.answers.size(); ++i) {
            const record::Answer& a = d.answers[i];
            if (a.row != static_cast<std::int32_t>(i / 10) + 1 || a.col != static_cast<std::int32_t>(i % 10) + 1)
                broken("a drill's cells are out of order");
            if (a.ms && *a.ms < 0)
                broken("an answer took less than no time");
            for (const record::Wrong& w : a.wrong)
                if (w.at_ms < 0)
                    broken("a wrong value came before Start");
        }
        if (!d.answered())
            broken("a drill without answers was kept");
    }

    const rt::Form* m_form { nullptr };
    const rt::FlexGrid* m_grid { nullptr };
    record::Recorder m_recorder { [this](record::Drill d) { closed(d); } };
};
