#pragma once

// Turns the facts of the window's events into drills. The front-end hands it every record of
// the form with the wall-clock time at which it came (the core never reads a clock); the
// recorder opens a drill at Start and closes it at the end of the sheet, at the next Start, at
// a change of length or when the program ends. A closed drill with at least one answer goes to
// the sink (the store's writer). Answers outside a drill (before the first Start, after the
// end of a sheet) belong to none.

#include <functional>
#include <optional>

#include "record/drill.h"
#include "runtime/update.h"

namespace record {

class Recorder {
public:
    using Sink = std::function<void(Drill)>;
    explicit Recorder(Sink sink)
        : m_sink(std::move(sink))
    {
    }

    // One record of the form, with the wall-clock time when the front-end received it.
    void observe(const rt::Update& update, WallTime now);
    // The drill in play, if any.
    const std::optional<Drill>& open() const { return m_open; }

private:
    void close();

    Sink m_sink;
    std::optional<Drill> m_open;
    rt::Millis m_started { 0 };     // the form's time of Start
    rt::Millis m_last_right { 0 };  // the form's time of the drill's last first-right answer
};

} // namespace record
