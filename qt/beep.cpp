#include "beep.h"

#include <dlfcn.h>
#include <pthread.h>

#include <system_error>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>

#include <QApplication>

#include <canberra.h>

namespace {

// Whether the kernel knows a sound card. ALSA reports a missing card on standard error, so it
// is asked only where one exists.
bool has_sound_card()
{
    std::ifstream cards("/proc/asound/cards");
    std::string line;
    return cards && std::getline(cards, line) && line.find("no soundcards") == std::string::npos;
}

// libcanberra and the sound libraries it pulls in are loaded with the first beep, not at
// start-up, where they would only slow the window's first appearance.
struct Canberra {
    decltype(&ca_context_create) create {};
    decltype(&ca_context_destroy) destroy {};
    decltype(&ca_context_set_driver) set_driver {};
    decltype(&ca_context_change_props) change_props {};
    decltype(&ca_context_open) open {};
    decltype(&ca_context_play) play {};

    static const Canberra* load()
    {
        static const Canberra loaded = [] {
            Canberra c;
            void* library = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
            if (!library)
                return c;
            c.create = reinterpret_cast<decltype(c.create)>(dlsym(library, "ca_context_create"));
            c.destroy = reinterpret_cast<decltype(c.destroy)>(dlsym(library, "ca_context_destroy"));
            c.set_driver = reinterpret_cast<decltype(c.set_driver)>(dlsym(library, "ca_context_set_driver"));
            c.change_props = reinterpret_cast<decltype(c.change_props)>(dlsym(library, "ca_context_change_props"));
            c.open = reinterpret_cast<decltype(c.open)>(dlsym(library, "ca_context_open"));
            c.play = reinterpret_cast<decltype(c.play)>(dlsym(library, "ca_context_play"));
            return c;
        }();
        const bool complete = loaded.create && loaded.destroy && loaded.set_driver && loaded.change_props
            && loaded.open && loaded.play;
        return complete ? &loaded : nullptr;
    }
};

// A context open on a driver that can play here: the desktop's sound server first, then ALSA
// where the machine has a card; nullptr where neither can.
ca_context* open_context(const Canberra& ca)
{
    for (const char* driver : { "pulse", "alsa" }) {
        if (std::string(driver) == "alsa" && !has_sound_card())
            break;
        ca_context* context = nullptr;
        if (ca.create(&context) != CA_SUCCESS)
            return nullptr;
        ca.set_driver(context, driver);
        ca.change_props(context, CA_PROP_APPLICATION_NAME, "Numora", nullptr);
        if (ca.open(context) == CA_SUCCESS)
            return context;
        ca.destroy(context);
    }
    return nullptr;
}

// How long a beep that the worker took may take to reach the sound server before the window
// system's bell rings in its place. A server that answers plays the bell within a few
// milliseconds (the first one, which loads the library and opens the context, within some
// tens).
constexpr int grace_ms = 100;
// A missing server is sought again at most this often, however fast the beeps come.
constexpr std::chrono::milliseconds retry_every { 1000 };

bool play_on(const Canberra& ca, ca_context* context)
{
    // ca_context_play hands the sound to the sound server or a playing thread and returns; it
    // waits for the server to take it, which is why it runs here, on the worker.
    return ca.play(context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION,
               "A key or an answer was refused", nullptr)
        == CA_SUCCESS;
}

} // namespace

struct Beep::Shared {
    enum class Job { None, Open, Play };

    std::mutex mutex;
    std::condition_variable wake;
    Job job { Job::None };
    unsigned long long job_id { 0 }; // the beep that a Play job is for
    bool busy { false }; // the worker is on a job (it may be waiting for the server)
    bool tried { false }; // a context has been sought
    bool open { false }; // a context is open
    std::chrono::steady_clock::time_point sought {}; // when a context was last sought
    bool stop { false };
    unsigned long long abandoned { 0 }; // the last beep that the bell rang for: not to be played
    unsigned long long played { 0 }; // the last beep played
    unsigned long long failed { 0 }; // the last beep that could not be played
    std::function<void()> notify; // tells the UI thread that a beep failed; empty once it is gone

    // The worker: one job at a time, with the context its own.
    static void work(const std::shared_ptr<Shared>& shared)
    {
        pthread_setname_np(pthread_self(), "numora-beep");
        Shared& s = *shared;
        const Canberra* ca = nullptr;
        ca_context* context = nullptr;
        std::unique_lock lock(s.mutex);
        for (;;) {
            s.wake.wait(lock, [&] { return s.stop || s.job != Job::None; });
            if (s.stop)
                break;
            const Job job = s.job;
            const unsigned long long id = s.job_id;
            s.job = Job::None;
            if (job == Job::Play && s.abandoned >= id)
                continue;
            s.busy = true;
            lock.unlock();
            if (!context) {
                lock.lock();
                s.sought = std::chrono::steady_clock::now();
                lock.unlock();
                ca = Canberra::load();
                context = ca ? open_context(*ca) : nullptr;
            }
            bool played = false;
            if (job == Job::Play && context) {
                lock.lock();
                // A beep that waited out the opening of the context rang the bell meanwhile.
                const bool still_wanted = s.abandoned < id && !s.stop;
                lock.unlock();
                // (A beep that is no longer wanted counts as played: it is done with.)
                played = !still_wanted || play_on(*ca, context);
                if (!played) { // the server is gone: a new context is sought at the next beep
                    ca->destroy(context);
                    context = nullptr;
                }
            }
            lock.lock();
            s.busy = false;
            s.tried = true;
            s.open = context != nullptr;
            if (job == Job::Play) {
                if (played)
                    s.played = id;
                else {
                    s.failed = id;
                    if (s.notify)
                        s.notify();
                }
            }
        }
        lock.unlock();
        if (context)
            ca->destroy(context);
    }
};

Beep::Beep()
    : m_shared(std::make_shared<Shared>())
{
    m_grace.setSingleShot(true);
    m_grace.setInterval(grace_ms);
    QObject::connect(&m_grace, &QTimer::timeout, &m_receiver, [this] { check(); });
    m_shared->notify = [this] { QMetaObject::invokeMethod(&m_receiver, [this] { check(); }, Qt::QueuedConnection); };
}

Beep::~Beep()
{
    bool busy = false;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
        m_shared->notify = nullptr;
        busy = m_shared->busy;
    }
    m_shared->wake.notify_one();
    if (!m_worker.joinable())
        return;
    // A worker that waits for a hung server is left to it: the program does not wait with it.
    if (busy)
        m_worker.detach();
    else
        m_worker.join();
}

void Beep::play()
{
    if (!m_worker.joinable()) {
        try {
            m_worker = std::thread(&Shared::work, m_shared);
        } catch (const std::system_error& error) {
            // No thread can be had (too little memory, or the limit of threads reached): the
            // window system's bell, said once, and a thread sought again at the next beep.
            if (!m_said_no_thread) {
                m_said_no_thread = true;
                std::fprintf(stderr, "numora: no sound: no thread could be started for it (%s); the display's bell rings instead\n",
                    error.code().message().c_str());
                std::fflush(stderr);
            }
            QApplication::beep();
            return;
        }
    }
    Shared& s = *m_shared;
    std::unique_lock lock(s.mutex);
    if (s.busy || s.job != Shared::Job::None) {
        // The worker is still on an earlier beep, or on the server: this one is not queued.
        lock.unlock();
        QApplication::beep();
        return;
    }
    if (s.tried && !s.open) {
        // No context is open (there was no server, or it went away): the bell now, and a new
        // context sought in the background for the beeps to come.
        if (std::chrono::steady_clock::now() - s.sought >= retry_every)
            s.job = Shared::Job::Open;
        lock.unlock();
        s.wake.notify_one();
        QApplication::beep();
        return;
    }
    s.job = Shared::Job::Play;
    s.job_id = ++m_asked;
    lock.unlock();
    s.wake.notify_one();
    m_grace.start();
}

void Beep::check()
{
    Shared& s = *m_shared;
    std::unique_lock lock(s.mutex);
    const unsigned long long id = m_asked;
    if (s.played >= id || m_rung >= id)
        return;
    if (s.failed < id && m_grace.isActive())
        return; // still within its grace
    s.abandoned = id;
    lock.unlock();
    m_grace.stop();
    m_rung = id;
    QApplication::beep();
}
