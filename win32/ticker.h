#pragma once

// Schedules the form's timers on the window's one Win32 timer. The form keeps its own timers
// and never reads a clock; the ticker is the clock it is handed: milliseconds on
// QueryPerformanceCounter, which is steady, counted from the ticker's creation. After every
// event the window asks the form for next_due() and has the ticker arm SetTimer for the time
// left (or kill it when nothing is due); on WM_TIMER the window calls advance_time(now()) and
// re-arms. A WM_TIMER that comes a little early does no harm: advance_time raises nothing
// before the due time, and the ticker is armed again for the rest.

#include <windows.h>

#include <optional>

#include "record/drill.h"
#include "runtime/timer.h"

class Ticker {
public:
    Ticker();
    ~Ticker();
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;

    // The time now, in milliseconds since the ticker was made.
    rt::Millis now() const;
    // The wall clock with the local offset from UTC, for the record of a drill.
    static record::WallTime wall_now();

    // The window that receives WM_TIMER with `id`.
    void attach(HWND window, UINT_PTR id);
    // Arms the timer for `due` (on the ticker's clock), or stops it when nothing is due.
    void schedule(std::optional<rt::Millis> due);
    void stop();

private:
    LARGE_INTEGER m_origin {};
    LARGE_INTEGER m_frequency {};
    HWND m_window { nullptr };
    UINT_PTR m_id { 0 };
    bool m_armed { false };
};
