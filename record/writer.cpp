#include "writer.h"

#include <cstdio>
#include <memory>
#include <system_error>
#include <utility>

#include "record/store.h"

namespace record {

Writer::Writer(std::string path)
    : m_path(std::move(path))
{
}

Writer::~Writer()
{
    bool no_thread = false;
    {
        std::lock_guard lock(m_mutex);
        // Drills that came before the store was opened are written all the same.
        if (!m_thread.joinable() && !m_queue.empty() && !m_no_thread)
            no_thread = !start_thread();
        m_stop = true;
    }
    if (no_thread)
        fail(m_no_thread_why);
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void Writer::start()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_thread.joinable() || m_stop || m_no_thread || start_thread())
            return;
    }
    fail(m_no_thread_why);
}

bool Writer::start_thread()
{
    try {
        m_thread = std::thread([this] { run(); });
        return true;
    } catch (const std::system_error& error) {
        // No thread can be had (too little memory, or the limit of threads reached): nothing is
        // written this session, and the drills stay in memory, as where the disk is full.
        m_no_thread = true;
        m_no_thread_why = std::string("no thread could be started for it: ") + error.code().message();
        return false;
    }
}

void Writer::submit(Drill drill)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(drill));
    }
    m_wake.notify_all();
}

void Writer::flush()
{
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable()) {
        // Not started: nothing is written yet, and nothing will be until start().
        return;
    }
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

std::vector<Drill> Writer::kept() const
{
    std::lock_guard lock(m_mutex);
    std::vector<Drill> out = m_kept;
    out.insert(out.end(), m_queue.begin(), m_queue.end());
    return out;
}

std::string Writer::trouble() const
{
    std::lock_guard lock(m_mutex);
    return m_trouble;
}

std::optional<BestTimes> Writer::take_best_times()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_best, std::nullopt);
}

void Writer::fail(const std::string& why)
{
    std::lock_guard lock(m_mutex);
    if (!m_trouble.empty())
        return;
    m_trouble = "numora: the record of drills cannot be kept (" + why + "); this session's drills stay in memory only";
    std::fprintf(stderr, "%s\n", m_trouble.c_str());
    std::fflush(stderr);
}

void Writer::run()
{
    std::unique_ptr<Store> store;
    if (m_path.empty()) {
        fail("no place for it: neither XDG_DATA_HOME nor HOME is set");
    } else {
        try {
            store = std::make_unique<Store>(m_path);
        } catch (const std::exception& e) {
            fail(e.what());
        }
    }
    if (store) {
        // Read apart from the writes: a record that cannot be read only goes unsaid.
        try {
            BestTimes best = store->best_times();
            std::lock_guard lock(m_mutex);
            m_best = std::move(best);
        } catch (const std::exception&) {
        }
    }
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty() && m_stop)
            break;
        Drill drill = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        lock.unlock();
        bool written = false;
        if (store) {
            try {
                store->add(drill);
                written = true;
            } catch (const std::exception& e) {
                fail(e.what());
            }
        }
        lock.lock();
        if (!written)
            m_kept.push_back(std::move(drill));
        m_busy = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
    m_idle.notify_all();
}

} // namespace record
