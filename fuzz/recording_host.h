#pragma once

// The host of the event-stream fuzzer: it counts what the form tells it instead of logging it,
// so that a stream of a million events runs in bounded memory, and it checks the host contract
// as the form keeps it: one record per event, handed over once the outermost event has returned,
// every changed cell inside the grid, the current cell reported with its final place and text,
// and the focus never told to rest on the grid.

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

private:
    void broken(const char* what)
    {
        if (!breach)
            breach = what;
    }

    const rt::Form* m_form { nullptr };
    const rt::FlexGrid* m_grid { nullptr };
};
