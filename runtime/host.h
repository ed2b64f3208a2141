#pragma once

// What a form asks of the front-end that shows it: the one interface through which the core
// talks outward. The front-end implements it; the core's tests use a recording fake.

#include "basic.h"
#include "control.h"

namespace rt {

class Host {
public:
    virtual ~Host() = default;

    // A property of `control` has a new value; for Property::Cell the grid names the cell
    // (changed_row, changed_col). Called inside event procedures: the host MUST NOT call back
    // into the form from here, and MAY defer the repaint until the event has been handled.
    virtual void changed(const Control& control, Property what) = 0;

    // The keyboard focus ends on `control` (nullptr: on no control) after an event. Called once
    // the outermost event procedure has returned; the host MUST give its native focus there.
    virtual void focus_changed(const Control* control) = 0;

    // A timer was enabled, disabled or given a new interval. The host MUST ask the form for its
    // next_due() time and call advance_time() when it comes.
    virtual void timers_changed() = 0;

    // The system beep. The host MUST return at once, never waiting for the sound.
    virtual void beep() = 0;

    // The program ends. The host MUST close the window and end the process with status 0; the
    // form takes no more input after this.
    virtual void end_program() = 0;

    // An event procedure raised a run-time error that nothing handled. The host SHOULD tell the
    // player; the program then ends.
    virtual void runtime_error(const RuntimeError& error) = 0;
};

} // namespace rt
