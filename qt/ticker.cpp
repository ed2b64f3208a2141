#include "ticker.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

#include "present/input.h"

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
    if (!m_form)
        return;
    const present::TimerAnswer answer = present::timer_fired(*m_form, now());
    if (answer.arm)
        schedule(answer.due);
}

record::WallTime Ticker::wall_now()
{
    const QDateTime now = QDateTime::currentDateTime();
    return { now.toMSecsSinceEpoch(), now.offsetFromUtc() / 60 };
}
