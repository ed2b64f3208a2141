#include "ticker.h"

#include <algorithm>

Ticker::Ticker()
{
    QueryPerformanceFrequency(&m_frequency);
    QueryPerformanceCounter(&m_origin);
}

Ticker::~Ticker() { stop(); }

rt::Millis Ticker::now() const
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    const long long elapsed = counter.QuadPart - m_origin.QuadPart;
    const long long frequency = m_frequency.QuadPart;
    // Whole seconds and the rest apart, so that the product cannot overflow however long the
    // program runs.
    return elapsed / frequency * 1000 + elapsed % frequency * 1000 / frequency;
}

record::WallTime Ticker::wall_now()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // 100 ns units since 1601-01-01; 11,644,473,600 s lie between that and 1970-01-01.
    const auto ticks = (static_cast<long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const long long unix_ms = ticks / 10'000 - 11'644'473'600'000LL;
    // The bias is UTC minus local time, in minutes, with the daylight or standard part.
    TIME_ZONE_INFORMATION zone;
    const DWORD which = GetTimeZoneInformation(&zone);
    long bias = zone.Bias;
    if (which == TIME_ZONE_ID_DAYLIGHT)
        bias += zone.DaylightBias;
    else if (which == TIME_ZONE_ID_STANDARD)
        bias += zone.StandardBias;
    return { unix_ms, static_cast<std::int32_t>(-bias) };
}

void Ticker::attach(HWND window, UINT_PTR id)
{
    stop();
    m_window = window;
    m_id = id;
}

void Ticker::schedule(std::optional<rt::Millis> due)
{
    if (!due || !m_window) {
        stop();
        return;
    }
    // SetTimer counts whole milliseconds from now; a tick already due fires at the shortest
    // interval the system allows.
    const rt::Millis left = std::clamp<rt::Millis>(*due - now(), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    SetTimer(m_window, m_id, static_cast<UINT>(left), nullptr);
    m_armed = true;
}

void Ticker::stop()
{
    if (m_armed && m_window)
        KillTimer(m_window, m_id);
    m_armed = false;
}
