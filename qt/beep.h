#pragma once

// The system beep: the desktop's "bell" event sound, played through libcanberra without waiting
// for it, or the window system's bell where no sound can be played. The sound context is made
// once, on the first beep.

struct ca_context;

class Beep {
public:
    Beep() = default;
    ~Beep();
    Beep(const Beep&) = delete;
    Beep& operator=(const Beep&) = delete;

    // Returns at once; the sound plays on its own.
    void play();

private:
    ca_context* m_context { nullptr };
    bool m_tried { false }; // a context is sought once, on the first beep
};
