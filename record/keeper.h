#pragma once

// What a front-end keeps of the drills: every record of the form goes through the recorder, and
// every drill that it closes to the writer, which keeps it in the database at `path` (by
// default default_path()). The front-end calls observe() for each record with the wall-clock
// time, start() once the window has first been painted, and lets the keeper be destroyed after
// the program ended, which waits for the last drill to be written. Nothing of it ever changes
// what the window shows or does.

#include <string>

#include "record/recorder.h"
#include "record/store.h"
#include "record/writer.h"

namespace record {

class Keeper {
public:
    explicit Keeper(std::string path = default_path())
        : m_writer(std::move(path))
    {
    }
    void observe(const rt::Update& update, WallTime now) { m_recorder.observe(update, now); }
    void start() { m_writer.start(); }
    Writer& writer() { return m_writer; }
    const Recorder& recorder() const { return m_recorder; }

private:
    Writer m_writer;
    Recorder m_recorder { [this](Drill d) { m_writer.submit(std::move(d)); } };
};

} // namespace record
