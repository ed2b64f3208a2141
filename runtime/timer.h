#pragma once

// A timer that raises `on_timer` once per `Interval` milliseconds while it is enabled. The form
// keeps the time; the timer keeps only when its next tick is due. Enabling a timer that is
// already enabled keeps its phase; enabling a disabled one, or changing the interval, starts a
// new interval from the form's present time.

#include <limits>
#include <optional>

#include "control.h"

namespace rt {

// Milliseconds on the front-end's monotonic clock.
using Millis = std::int64_t;

// An interval later than `t`; nothing where that lies beyond the clock's range.
constexpr std::optional<Millis> later(Millis t, std::int32_t interval)
{
    if (t > std::numeric_limits<Millis>::max() - interval)
        return std::nullopt;
    return t + interval;
}

class Timer : public Control {
public:
    Timer(Form& form, std::string name)
        : Control(form, Kind::Timer, std::move(name))
    {
        design_enabled(false);
    }

    std::int32_t Interval() const { return m_interval; }
    void set_Interval(std::int32_t interval);

    // When the next tick is due, or nothing while the timer is off.
    std::optional<Millis> due() const { return m_due; }

    std::function<void()> on_timer;

private:
    friend class Form;
    void enabled_changed() override { restart(); }
    void restart();
    std::int32_t m_interval { 0 };
    std::optional<Millis> m_due;
};

} // namespace rt
