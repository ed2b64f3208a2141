#include "ticker.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

Ticker::Ticker()
{
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { fire(); });
}

void Ticker::attach(rt::Form& form) { m_form = &form; }

void Ticker::schedule(std::optional<rt::Millis> due)
{
    if (!due || !m_form || m_form->ended()) {
        m_timer.stop();
        return;
    }
    const rt::Millis wait = std::clamp<rt::Millis>(*due - now(), 0, std::numeric_limits<int>::max());
    m_timer.start(static_cast<int>(wait));
}

void Ticker::fire()
{
    // Inside an event procedure (a message box's own event loop) no tick may run; the program
    // ends after such a box, and the box's owner stops the ticker before it opens.
    if (!m_form || m_form->busy())
        return;
    m_form->advance_time(now());
    // A tick that fired a little early raised nothing, and so no record re-armed it.
    schedule(m_form->next_due());
}

record::WallTime Ticker::wall_now()
{
    const QDateTime now = QDateTime::currentDateTime();
    return { now.toMSecsSinceEpoch(), now.offsetFromUtc() / 60 };
}
