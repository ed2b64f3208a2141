/*
 * Recomputes a timer's due time when its interval or enabled state changes.
 */
#include "timer.h"

#include "form.h"

namespace rt {

void Timer::set_Interval(std::int32_t interval)
{
    if (interval < 0)
        raise(ErrorCode::InvalidPropertyValue);
    // An equal value skips restart(), so a pending tick isn't postponed.
    if (m_interval == interval)
        return;
    m_interval = interval;
    restart();
}

void Timer::restart()
{
    if (Enabled() && m_interval > 0)
        m_due = later(form().now(), m_interval);
    else
        m_due.reset();
    form().timer_changed();
}

} // namespace rt
