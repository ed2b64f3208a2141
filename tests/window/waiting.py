"""How Numora's tests wait, and where a latency they measure goes.

A test waits for the event it expects, never for a fixed time: `wait_for(condition, what)` polls
until `condition()` returns something true and hands it back, or fails naming what it awaited.
The deadline is sized for a busy machine of two cores (a window test shares it with a dozen
others); NUMORA_TEST_PATIENCE=SECONDS stretches or shortens it for every test at once.

How fast something happened is no pass or fail: `figure(name, milliseconds)` prints it and, when
`make bench` runs the test (NUMORA_FIGURES names a file), adds a line "name value" there, which
bench/stats.py prints beside its goal. Only a freeze (a window that does not repaint for a
second, a clock a second behind) is a limit that a test asserts.
"""

import os
import time

PATIENCE = float(os.environ.get("NUMORA_TEST_PATIENCE", "30"))


class Timeout(AssertionError):
    pass


def wait_for(condition, what, patience=None, poll=0.05):
    """Polls until condition() is true and returns its value, or raises Timeout after `patience`
    seconds (PATIENCE unless given); `what` may be a function, to describe the state at the time
    of failing. The condition is always tried once more after the deadline."""
    deadline = time.monotonic() + (PATIENCE if patience is None else patience)
    while True:
        late = time.monotonic() > deadline
        value = condition()
        if value:
            return value
        if late:
            raise Timeout(f"timed out after {PATIENCE if patience is None else patience:g} s waiting for "
                          f"{what() if callable(what) else what}")
        time.sleep(poll)


def figure(name, milliseconds, what="", unit="ms"):
    """A measured latency (or another figure, in its `unit`): printed, and kept for `make bench`
    when NUMORA_FIGURES is set."""
    print(f"figure {name} {milliseconds:.1f} {unit}{f' ({what})' if what else ''}", flush=True)
    path = os.environ.get("NUMORA_FIGURES")
    if path:
        with open(path, "a") as figures:
            figures.write(f"{name} {milliseconds:.3f}\n")
