#!/usr/bin/python3
"""The accessibility bus that fails: the window must never wait for it.

    a11y_bus_test.py PROGRAM CASE

Runs on the private display and AT-SPI bus that `xvfb_run.py --a11y` provides; the bus's daemon
and its registry are this test's own (children of the bus launcher that xvfb_run.py started).

    bus_stopped_at_launch       the bus's daemon stopped (SIGSTOP) before the program starts;
    registry_stopped_at_launch  at-spi2-registryd stopped before the program starts:
        the window must show its content within 2 s of the launch, and a key must act within a
        frame's reach (Enter starts a drill, a letter shows the warning sign) while they stay
        stopped; once they go on, a screen-reader client started then finds the program, which
        still plays and prints nothing;
    registry_restarted          at-spi2-registryd killed mid-drill and started again (the bus
        starts it for the next client that asks): a screen-reader client (pyatspi) started
        afterwards finds the program's window in the accessible tree;
    bus_restarted               the bus's daemon killed mid-drill: once a screen-reader client
        has a bus started again, a client finds the program;
    bus_stopped_mid_drill, registry_stopped_mid_drill    stopped while a client listens to keys
        and events: every key reaches the entry box, once and in order (40 digits typed fast
        just as it stops, read back once it goes on; then, stopped again, a digit typed and
        deleted 120 times, the box showing the digit, then its empty face again); no key takes
        2 s, which a player would call a frozen window; and memory does not grow with the keys
        (under 256 KiB over 200 keys).

The time from the launch to the window drawn, the key's median and the memory per key are
figures for `make bench`; the limits asserted are freezes (nothing drawn, or a key not shown,
within 2 s).
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drill_test import PATIENCE, SEED, check, run, wait_for  # noqa: E402
from waiting import figure  # noqa: E402
from sound_test import SIGN  # noqa: E402
from xvfb_run import children_of  # noqa: E402
from verdict import arguments, verdict  # noqa: E402
import xraw  # noqa: E402

SHOWN_S = 2.0  # a window whose content is not drawn by then is a window held up by the bus
ENTRY = (362, 330, 29, 21)  # inside the entry box's frame, at 96 dots per inch


def parent_of(pid):
    with open(f"/proc/{pid}/stat") as stat:
        return int(stat.read().rpartition(")")[2].split()[1])


def zombie(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rpartition(")")[2].split()[0] == "Z"
    except OSError:
        return True


def bus_processes():
    """The daemon of this test's accessibility bus, and its registry (once it runs). The daemon
    is the bus launcher's child, the launcher a sibling of this test; the registry leaves the
    daemon that started it for xvfb_run.py, which reaps the session's orphans."""
    launcher = [pid for pid, name in children_of(os.getppid()) if name.startswith("at-spi-bus-laun")]
    check(launcher, "no bus launcher among the test's siblings")
    daemon = [pid for pid, name in children_of(launcher[0]) if name == "dbus-daemon"]
    check(daemon, "no bus daemon under the launcher")
    reaper = parent_of(parent_of(os.getppid()))  # xvfb_run.py, above dbus-run-session
    registry = [pid for pid, name in children_of(daemon[0]) + children_of(reaper)
                if name.startswith("at-spi2-regis") and not zombie(pid)]
    return daemon[0], registry[0] if registry else None


def start_registry():
    """Asks the bus for its registry as a screen reader does, which starts it where it is not
    running; returns its pid."""
    subprocess.run([sys.executable, "-c", "import pyatspi; pyatspi.Registry.getDesktop(0).childCount"],
                   capture_output=True, timeout=PATIENCE)
    return wait_for(lambda: bus_processes()[1], "the registry to run")


def window_of(process):
    def found():
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid), "--name", "^Numora$"],
                             capture_output=True, text=True).stdout.split()
        return int(ids[0]) if ids else None
    return found


def sign_drawn(screen, window):
    return sum(1 for r, g, b in screen.pixels(window, *SIGN) if r > 200 and g > 180 and b < 100) >= 50


def drawn(screen, window):
    """The window's content is drawn: its face is not all of one colour (a black window is)."""
    pixels = screen.pixels(window, 0, 0, 510, 373)
    return len(set(pixels[::97])) > 3


def stopped_at_launch(program, which):
    daemon, registry = bus_processes()
    if which == "registry":
        registry = registry or start_registry()
    target = daemon if which == "bus" else registry
    errors = tempfile.TemporaryFile()
    screen = xraw.Screen()
    os.kill(target, signal.SIGSTOP)
    try:
        launched = time.monotonic()
        process = subprocess.Popen([program], env=dict(os.environ, NUMORA_SEED=SEED), stderr=errors)
        try:
            window = wait_for(window_of(process), "the window")
            wait_for(lambda: drawn(screen, window), "the window's content to be drawn")
            shown = time.monotonic() - launched
            figure(f"a11y_{which}_stopped_drawn_ms", shown * 1000, "the launch to the window drawn")
            check(shown < SHOWN_S, f"the window was drawn {shown:.1f} s after the launch")
            wait_for(lambda: run("xdotool", "getwindowfocus").strip() == str(window), "the keyboard focus")
            screen.key("Return")  # Start: the entry box takes the focus
            time.sleep(0.3)
            sent = screen.key("a")
            while not sign_drawn(screen, window):
                check(time.monotonic() - sent < SHOWN_S, "the refused key showed no sign within 2 s")
                time.sleep(0.001)
            print(f"{which} stopped: the sign {1000 * (time.monotonic() - sent):.1f} ms after the key")
        finally:
            os.kill(target, signal.SIGCONT)
        # Once they go on, the program joins the bus: a screen-reader client started then finds
        # it (before, a bus that did not answer at launch was never joined); and it still plays.
        wait_for(lambda: finds(process.pid), "a screen reader started afterwards to find the program")
        screen.key("b")
        time.sleep(0.5)
        check(process.poll() is None, "the program ended")
        process.terminate()
        process.wait(timeout=PATIENCE)
    finally:
        os.kill(target, signal.SIGCONT)
        screen.close()
    errors.seek(0)
    printed = errors.read().decode(errors="replace")
    check(printed == "", f"the program printed {printed!r}")


def finds(pid):
    """Whether a new screen-reader client (pyatspi, in a process of its own) finds the program."""
    probe = ("import pyatspi, sys\n"
             "desktop = pyatspi.Registry.getDesktop(0)\n"
             "names = [desktop.getChildAtIndex(i).get_process_id() for i in range(desktop.childCount)]\n"
             f"sys.exit(0 if {pid} in names else 1)\n")
    return subprocess.run([sys.executable, "-c", probe], capture_output=True, timeout=PATIENCE).returncode == 0


def bus_stopped_at_launch(program):
    stopped_at_launch(program, "bus")


def registry_stopped_at_launch(program):
    stopped_at_launch(program, "registry")


def registry_restarted(program):
    from drill_test import Numora
    numora = Numora(program)
    try:
        numora.start_drill()
        _, registry = bus_processes()
        check(registry, "no registry runs")
        os.kill(registry, signal.SIGKILL)
        wait_for(lambda: bus_processes()[1] != registry, "the old registry to be gone")
        numora.type("1")
        # A new screen-reader client: its registry is a new one, which the program must join.
        probe = ("import pyatspi, sys\n"
                 "desktop = pyatspi.Registry.getDesktop(0)\n"
                 "names = [desktop.getChildAtIndex(i).get_process_id() for i in range(desktop.childCount)]\n"
                 f"sys.exit(0 if {numora.process.pid} in names else 1)\n")
        wait_for(lambda: subprocess.run([sys.executable, "-c", probe], capture_output=True,
                                        timeout=PATIENCE).returncode == 0,
                 "a new screen reader to find the program after the registry started again")
        check(numora.process.poll() is None, "the program ended")
    finally:
        numora.stop()


def bus_restarted(program):
    """The bus's daemon killed mid-drill: once a bus runs again (a screen reader's client starts
    one through the session bus), a client started then finds the program in the tree."""
    from drill_test import Numora
    numora = Numora(program)
    try:
        numora.start_drill()
        daemon, _ = bus_processes()
        os.kill(daemon, signal.SIGKILL)
        wait_for(lambda: zombie(daemon), "the bus's daemon to end")
        numora.type("1")
        wait_for(lambda: finds(numora.process.pid),
                 "a new screen reader to find the program after the bus started again")
        check(numora.process.poll() is None, "the program ended")
    finally:
        numora.stop()


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))


def sanitized(pid):
    """AddressSanitizer keeps freed memory in quarantine: the resident size then grows with any
    allocation, and says nothing of a leak."""
    with open(f"/proc/{pid}/maps") as maps:
        return "libasan" in maps.read()


BURST = "1234567890" * 4


def caret_drawn(pixels):
    """The entry box's pixels, where its caret (a dark line, drawn while it has the focus) shows."""
    return pixels if any(r + g + b < 300 for r, g, b in pixels) else None


def stopped_mid_drill(program, which):
    """Keys typed while the bus or the registry is stopped: each shows in the entry box, once and
    in order, and at once; memory does not grow with the keys."""
    from drill_test import Numora
    numora = Numora(program)
    screen = xraw.Screen()
    daemon, registry = bus_processes()
    target = daemon if which == "bus" else (registry or start_registry())
    # A screen-reader client that listens to keys and events, as Orca does.
    listener = subprocess.Popen([sys.executable, "-c", (
        "import pyatspi, sys\n"
        "pyatspi.Registry.registerEventListener(lambda e: None, 'object:', 'window:', 'focus:')\n"
        "pyatspi.Registry.registerKeystrokeListener(lambda e: False, mask=pyatspi.allModifiers(),\n"
        "    kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT))\n"
        "print('listening', flush=True)\n"
        "pyatspi.Registry.start()\n")], stdout=subprocess.PIPE, text=True)
    try:
        check(listener.stdout.readline().strip() == "listening", "the listening client did not start")
        numora.start_drill()
        window = numora.window_id
        # What the entry box shows empty and with the digit, learnt while the bus answers. The box
        # has the focus once the drill starts, but may be drawn with it (its caret) a moment
        # later: a box compared with an image from before that moment seemed to change at once.
        empty = wait_for(lambda: caret_drawn(screen.pixels(window, *ENTRY)), "the entry box drawn with its caret")
        screen.key("1")
        digit = wait_for(lambda: shown if (shown := screen.pixels(window, *ENTRY)) != empty else None,
                         "the digit in the entry box")
        screen.key("BackSpace")
        wait_for(lambda: screen.pixels(window, *ENTRY) == empty, "the entry box empty again")
        # Digits typed fast just as it stops: the bridge holds the first ones for its 100 ms, the
        # later ones pass it by once it gives up; the box must read them all, once, in order.
        os.kill(target, signal.SIGSTOP)
        try:
            run("xdotool", "type", "--delay", "4", BURST)
        finally:
            os.kill(target, signal.SIGCONT)
        text = numora.entry.queryText()
        wait_for(lambda: text.getText(0, -1) == BURST,
                 lambda: f"the entry box to read the {len(BURST)} digits typed; it reads {text.getText(0, -1)!r}")
        for _ in BURST:
            screen.key("BackSpace")
        wait_for(lambda: screen.pixels(window, *ENTRY) == empty, "the entry box empty again after the digits")
        os.kill(target, signal.SIGSTOP)
        delays = []
        rss = []
        for i in range(120):
            # A digit typed, then deleted: each key must bring the box to its own face; a key lost,
            # doubled or overtaken leaves it on another one.
            for key, face in (("1", digit), ("BackSpace", empty)):
                sent = screen.key(key)
                while screen.pixels(window, *ENTRY) != face:
                    check(time.monotonic() - sent < SHOWN_S,
                          f"key {2 * i + (key == 'BackSpace') + 1} ({key}) not shown in the entry box within "
                          f"{SHOWN_S:.0f} s: lost, or the window frozen")
                    time.sleep(0.0005)
                delays.append(time.monotonic() - sent)
            if i in (19, 119):
                rss.append(rss_kib(numora.process.pid))
        delays.sort()
        print(f"{which} stopped mid-drill: the key shown after {delays[len(delays) // 2] * 1000:.1f} ms "
              f"(largest {delays[-1] * 1000:.1f} ms) over {len(delays)} keys; memory {rss[0]} -> {rss[1]} KiB over the last 200")
        # The keys do not wait on the stopped bus (they waited 100 ms each on the bridge's
        # question to the registry): a figure; only a freeze fails.
        figure(f"a11y_{which}_stopped_key_ms", delays[len(delays) // 2] * 1000, "a key to the entry box redrawn, median")
        # Nothing is queued for a bus that reads nothing (it was 1.4 KB a key with the daemon
        # stopped): what it holds stops at a few dozen KiB, whatever the keys.
        if not sanitized(numora.process.pid):
            figure(f"a11y_{which}_stopped_bytes_per_key", (rss[1] - rss[0]) * 1024 / 200, "resident memory over 200 keys",
                   unit="bytes")
            check(rss[1] - rss[0] < 256, f"memory grew by {rss[1] - rss[0]} KiB over 200 keys")
    finally:
        os.kill(target, signal.SIGCONT)
        screen.close()
        numora.stop()
        listener.kill()
        listener.wait()


def bus_stopped_mid_drill(program):
    stopped_mid_drill(program, "bus")


def registry_stopped_mid_drill(program):
    stopped_mid_drill(program, "registry")


CASES = {case.__name__: case for case in [bus_stopped_at_launch, registry_stopped_at_launch, registry_restarted, bus_restarted,
                                          bus_stopped_mid_drill, registry_stopped_mid_drill]}


def main():
    program, case = arguments(CASES)
    return verdict(lambda: CASES[case](program), case)


if __name__ == "__main__":
    sys.exit(main())
