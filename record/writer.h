#pragma once

// Writes drills to the store on a thread of its own, so that no write ever holds up the window.
// The database is opened on that thread once start() is called (the front-end calls it after
// the window's first paint). A drill that cannot be written (no such folder can be made, the
// disk is full, the file is not Numora's or is newer) stays in memory for the session, and the
// reason is printed once, as one line on stderr; so is it where no thread can be had for the
// writer. Once it has opened the database, and before it writes this session's first drill to
// it, it reads the best time of each length there, which the front-end hands to its narrator.
// The destructor writes what is queued, then ends the thread: the program waits for its last
// drill before it exits.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "record/drill.h"
#include "record/store.h"

namespace record {

class Writer {
public:
    // `path`: the database; empty: nothing is written, every drill is kept in memory.
    explicit Writer(std::string path);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Opens the database on the writer's thread (once; later calls do nothing).
    void start();
    // Queues a drill to be written; returns at once.
    void submit(Drill drill);
    // Waits until every drill submitted so far is written or kept (tests, benchmarks).
    void flush();
    // The drills that could not be written, kept for the session.
    std::vector<Drill> kept() const;
    // The line printed about the store's trouble, empty while there was none.
    std::string trouble() const;
    // The best times of the record before this session, handed out once: by the first call
    // after the writer read them; none before, after, and where the record could not be read.
    // It never waits for the database (the window calls it from its own thread).
    std::optional<BestTimes> take_best_times();

private:
    void run();
    void fail(const std::string& why);
    // Starts the thread, with the mutex held; false (and why, for fail()) where none can be had.
    bool start_thread();

    std::string m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::deque<Drill> m_queue;
    std::vector<Drill> m_kept;
    std::string m_trouble;
    std::optional<BestTimes> m_best;
    bool m_busy { false };
    bool m_stop { false };
    bool m_no_thread { false };
    std::string m_no_thread_why;
    std::thread m_thread;
};

} // namespace record
