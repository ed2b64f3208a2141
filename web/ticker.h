#pragma once

// Schedules the form's next due tick on the browser's clock. The clock is performance.now(),
// steady and in milliseconds, counted from the ticker's creation; every call into the form
// reads it through now(). While a timer of the form runs, one browser timeout is armed for the
// earliest due tick, as each event's record gives it; on firing it hands the form the time, so
// that every tick that came due is raised (a page held back in a background tab loses none),
// and arms again. While no timer of the form runs nothing is armed, so an idle page costs
// nothing.

#include <optional>

#include "runtime/form.h"

class Ticker {
public:
    Ticker();
    ~Ticker();
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;

    // From now on the ticker serves `form`.
    void attach(rt::Form& form) { m_form = &form; }
    // Milliseconds on the steady clock.
    rt::Millis now() const;
    // Arms for the form's next due tick, or disarms when none is due.
    void schedule(std::optional<rt::Millis> due);
    void stop();

private:
    static void fire(void* ticker);

    rt::Form* m_form { nullptr };
    double m_origin { 0 };
    long m_timeout { 0 }; // the armed timeout, 0 for none
};
