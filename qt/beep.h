#pragma once

// The system beep: the desktop's "bell" event sound, played through libcanberra, or the window
// system's bell where no sound can be played now.
//
// Nothing of the sound server runs on the UI thread. A worker thread of the beep's own loads
// libcanberra (at the first beep), opens its context and plays; the UI thread only hands it a
// request and returns. A sound server may be missing, hung, slow or gone, and each of those
// can hold the worker for as long as the sound library waits (half a minute for a server that
// accepts and never answers). So:
//
// - a beep that the worker cannot take now (it is still busy with an earlier one, or no
//   context is open) rings the window system's bell at once, and is not queued: at most one
//   beep is ever with the worker, so no burst of beeps follows a stall;
// - a beep that the worker has not played within a short grace rings the window system's bell
//   then, and the worker drops it if it had not started it yet;
// - a context whose server has gone is closed, and the next beep asks the worker to open a new
//   one in the background (at most once a second), so a server that comes back is used again;
// - where no thread can be had for the worker, the window system's bell rings, and one line
//   says so the first time.

#include <memory>
#include <thread>

#include <QObject>
#include <QTimer>

class Beep {
public:
    Beep();
    ~Beep();
    Beep(const Beep&) = delete;
    Beep& operator=(const Beep&) = delete;

    // Returns at once; the sound plays on its own.
    void play();

    struct Shared; // the state that the UI thread and the worker share

private:
    void check(); // rings the window system's bell for a beep that the worker did not play

    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
    QObject m_receiver; // the worker's notices arrive here, on the UI thread
    QTimer m_grace;
    unsigned long long m_asked { 0 }; // the last beep handed to the worker
    unsigned long long m_rung { 0 }; // the last beep that the window system's bell rang for
    bool m_said_no_thread { false };
};
