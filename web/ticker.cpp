#include "ticker.h"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>

#include <cmath>

#include "present/input.h"

Ticker::Ticker()
    : m_origin(emscripten_get_now())
{
}

Ticker::~Ticker() { stop(); }

rt::Millis Ticker::now() const { return static_cast<rt::Millis>(std::floor(emscripten_get_now() - m_origin)); }

void Ticker::schedule(std::optional<rt::Millis> due)
{
    stop();
    if (!due || !m_form || m_form->ended())
        return;
    // The wait counts from the clock's fraction of a millisecond, so the timeout cannot fire
    // before the millisecond in which the tick is due.
    const double wait = static_cast<double>(*due) - (emscripten_get_now() - m_origin);
    m_timeout = emscripten_set_timeout(&Ticker::fire, wait > 0 ? wait : 0, this);
}

void Ticker::stop()
{
    if (m_timeout)
        emscripten_clear_timeout(m_timeout);
    m_timeout = 0;
}

void Ticker::fire(void* ticker)
{
    auto& self = *static_cast<Ticker*>(ticker);
    self.m_timeout = 0;
    if (!self.m_form)
        return;
    const present::TimerAnswer answer = present::timer_fired(*self.m_form, self.now());
    if (answer.arm)
        self.schedule(answer.due);
}
