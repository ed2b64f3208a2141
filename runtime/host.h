#pragma once

// What a form asks of the front-end that shows it: the one interface through which the core
// talks outward. The front-end implements it; the core's tests use a recording fake.

#include "update.h"

namespace rt {

class Host {
public:
    virtual ~Host() = default;

    // One top-level event has run to its end; `update` says what it changed. Called once per
    // event, after the outermost event procedure has returned (ticks: once per tick). The host
    // MUST redraw what the record names from the models (through present/), give its native
    // focus to `update.focus` when `focus_moved`, arm its timer for `next_due`, tell the player
    // of `error`, and close the window and end the process when `ended` (status 0). Any input
    // that the host hands the form from inside this call is ignored. The record of start()
    // names no changed control (nothing is drawn before the window is first shown: the host
    // renders the form whole when it opens); it carries the focus, the current cell, the timers,
    // the end and any error of the Load event.
    virtual void update(const Update& update) = 0;

    // The system beep, raised inside an event procedure. The host MUST return at once, never
    // waiting for the sound.
    virtual void beep() = 0;
};

} // namespace rt
