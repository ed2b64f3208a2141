#pragma once

// Schedules the form's next due tick. It keeps the front-end's monotonic clock, which every call
// into the form reads through now(), and while a timer of the form runs it keeps one precise
// single-shot Qt timer armed for the earliest due tick, as each event's record gives it; on
// firing it hands the form the time, so that every tick that came due is raised (a stalled event
// loop loses none), and arms again.
// While no timer of the form runs nothing is armed, so an idle window costs nothing.

#include <QElapsedTimer>
#include <QTimer>

#include "record/drill.h"
#include "runtime/form.h"

class Ticker {
public:
    Ticker();

    // From now on the ticker serves `form`.
    void attach(rt::Form& form);
    // Milliseconds on the monotonic clock.
    rt::Millis now() const { return m_clock.elapsed(); }
    // The wall clock with the local offset from UTC, for the record of a drill.
    static record::WallTime wall_now();
    // Arms for the form's next due tick (on the ticker's clock), or disarms when none is due.
    void schedule(std::optional<rt::Millis> due);
    void stop() { m_timer.stop(); }

private:
    void fire();

    rt::Form* m_form { nullptr };
    QElapsedTimer m_clock;
    QTimer m_timer;
};
