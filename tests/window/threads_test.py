#!/usr/bin/python3
"""The program under a limit of its threads (ulimit -u): it ends with one line only where it
cannot do without the thread that it could not have.

    threads_test.py PROGRAM

Runs on the private display that `xvfb_run.py` provides. The limit of processes and threads
counts every task of a user, and root is never held to it, so the program runs as a user of the
test's own that has no other process (the display takes any local client; the session's buses
are root's and refuse it, so it plays without a screen reader, as in a session of its own).

From one task to enough of them, each launch either
- ends with status 1 and one line that names the limit and the thread that the window cannot do
  without (the one that reads the display's events, or the one of the accessibility bus's
  connections, which Qt's bridge waits for), or
- draws its window, takes a drill's keys (a refused letter shows the warning sign), and ends
  with status 0 when its window is closed, having printed at most the record's notice (no
  thread for the record: the database is not made) and the sound's (no thread for the sound:
  the display's bell rings), each once.
Both ends are seen across the limits, and with enough threads nothing is printed.
"""

import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drill_test import SEED, check, close_window  # noqa: E402
from waiting import PATIENCE, wait_for  # noqa: E402
from verdict import arguments, verdict  # noqa: E402
import xraw  # noqa: E402

# A user and group of the test's own: no process of the machine runs as them.
USER = 48213
WIDTH, HEIGHT = 510, 373
SIGN = (408, 328, 33, 29)  # the warning sign's place in the window
RECORD_NOTICE = "numora: the record of drills cannot be kept (no thread could be started for it: "
SOUND_NOTICE = "numora: no sound: no thread could be started for it ("
FATAL = "numora: the program cannot run: no more threads may be started (ulimit -u), and it needs one "


def as_user_with(tasks):
    def become():
        resource.setrlimit(resource.RLIMIT_NPROC, (tasks, tasks))
        os.setgroups([])
        os.setgid(USER)
        os.setuid(USER)
    return become


def window_of(pid):
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "^Numora$"],
                         capture_output=True, text=True).stdout.split()
    return int(ids[0]) if ids else None


def launch(program, tasks, home):
    """The program under the limit: ("ended", status, lines) or ("drawn", process, window)."""
    errors = tempfile.TemporaryFile()
    environment = dict(os.environ, NUMORA_SEED=SEED, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"))
    for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
        environment.pop(name, None)
    process = subprocess.Popen([program], stderr=errors, env=environment, preexec_fn=as_user_with(tasks))
    screen = xraw.Screen()
    try:
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            if process.poll() is not None:
                errors.seek(0)
                return "ended", process.returncode, errors.read().decode(errors="replace").splitlines(), errors
            window = window_of(process.pid)
            if window and len(set(screen.pixels(window, 0, 0, WIDTH, HEIGHT)[::97])) > 3:
                return "drawn", process, window, errors
            time.sleep(0.1)
    finally:
        screen.close()
    process.kill()
    process.wait()
    raise AssertionError(f"under {tasks} tasks the program neither ran nor ended in {PATIENCE} s")


def play(process, window, tasks):
    """Start, a refused letter (the warning sign, and a beep), then the window closed."""
    screen = xraw.Screen()
    try:
        wait_for(lambda: subprocess.run(["xdotool", "getwindowfocus"], capture_output=True,
                                        text=True).stdout.strip() == str(window), "the window to take the focus")
        # Keys are taken in order: Start has run, and given the entry box the focus, before
        # the letter is typed.
        hidden = screen.pixels(window, *SIGN)
        screen.key("Return")
        screen.key("x")
        wait_for(lambda: screen.pixels(window, *SIGN) != hidden,
                 f"under {tasks} tasks, the warning sign after a refused letter")
    finally:
        screen.close()
    close_window(window)
    try:
        return process.wait(timeout=PATIENCE)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise AssertionError(f"under {tasks} tasks the program did not end when its window was closed")


def limits(program):
    outcomes = []
    for tasks in range(1, 9):
        home = tempfile.mkdtemp(prefix="numora-threads-")
        os.chown(home, USER, USER)
        try:
            outcome = launch(program, tasks, home)
            if outcome[0] == "ended":
                _, status, lines, _ = outcome
                print(f"{tasks} tasks: status {status}: {lines}")
                check(status == 1, f"under {tasks} tasks the program ended with status {status}")
                check(len(lines) == 1 and lines[0].startswith(FATAL)
                      and ("to read the display's events" in lines[0] or "accessibility bus" in lines[0]),
                      f"under {tasks} tasks the program printed {lines!r}")
                outcomes.append("ended")
                continue
            _, process, window, errors = outcome
            status = play(process, window, tasks)
            errors.seek(0)
            lines = errors.read().decode(errors="replace").splitlines()
            print(f"{tasks} tasks: played, status {status}: {lines}")
            check(status == 0, f"under {tasks} tasks the program ended with status {status}")
            record = [line for line in lines if line.startswith(RECORD_NOTICE)]
            sound = [line for line in lines if line.startswith(SOUND_NOTICE)]
            check(len(record) + len(sound) == len(lines) and len(record) <= 1 and len(sound) <= 1,
                  f"under {tasks} tasks the program printed {lines!r}")
            database = os.path.exists(os.path.join(home, "data", "numora", "numora.sqlite"))
            check(database != bool(record), f"under {tasks} tasks: a database {'made' if database else 'missing'}"
                  f" where the program printed {lines!r}")
            outcomes.append("quiet" if not lines else "played")
        finally:
            shutil.rmtree(home, ignore_errors=True)
    check("ended" in outcomes, f"no limit was too tight to start: {outcomes}")
    check(outcomes[-1] == "quiet", f"with the most threads the program still printed something: {outcomes}")


def main():
    program = arguments()
    return verdict(lambda: limits(program))


if __name__ == "__main__":
    sys.exit(main())
