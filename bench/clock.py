#!/usr/bin/python3
"""The drill's clock against the wall clock, read through the accessibility tree.

Starts the program, presses Enter on its focused Start button (xdotool), then every --every
seconds reads the seconds display (the label whose accessible name is its caption) through
AT-SPI: it polls the name from shortly before a tick is due until the count changes, and
records the moment of the change. The lag of tick n is (moment of change - moment of Enter) -
n seconds; a lag that grows over the run is drift. At the end it compares the count shown with
the whole seconds elapsed.

Run it on a private D-Bus session with the accessibility bus up (bench/run.sh does):
  dbus-run-session -- sh -c '/usr/libexec/at-spi-bus-launcher --launch-immediately &
                              exec /usr/bin/python3 bench/clock.py --duration 600 -- build/numora'
Prints lines "name value", like numora_observer.
"""

import argparse
import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def log(*a):
    print(*a, file=sys.stderr, flush=True)


def find_app(pid, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.1)
    return None


def walk(node, depth=0):
    if node is None or depth > 30:
        return
    yield node
    try:
        n = node.get_child_count()
    except Exception:
        return
    for i in range(n):
        try:
            yield from walk(node.get_child_at_index(i), depth + 1)
        except Exception:
            pass


def name_of(acc):
    try:
        acc.clear_cache()
    except Exception:
        pass
    try:
        return acc.get_name() or ""
    except Exception:
        return None


def labels(app):
    return [a for a in walk(app) if a.get_role() == Atspi.Role.LABEL]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--duration", type=float, default=600)
    p.add_argument("--every", type=float, default=30)
    p.add_argument("--start-key", default="Return", help="the key that starts the drill")
    p.add_argument("command", nargs="+")
    o = p.parse_args()

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    proc = subprocess.Popen(o.command, env=env)
    try:
        app = find_app(proc.pid, 20)
        if app is None:
            log("clock: the program did not appear in the accessibility tree")
            return 2
        wid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(proc.pid)],
                             capture_output=True, text=True, timeout=20).stdout.split()
        if not wid:
            log("clock: no window found")
            return 2
        window = wid[-1]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=10)
        time.sleep(0.5)

        # Labels whose name is a count before the start: the display's design caption. The one
        # whose name turns to a small count after the start is the seconds display.
        before = {id(a): a for a in labels(app)}
        t_a = time.monotonic()
        subprocess.run(["xdotool", "key", o.start_key], check=True, timeout=10)
        t_b = time.monotonic()
        t0 = (t_a + t_b) / 2
        print(f"enter_uncertainty_ms {(t_b - t_a) * 1000:.1f}")

        display = None
        deadline = t0 + 5
        while display is None and time.monotonic() < deadline:
            for a in labels(app):
                n = name_of(a)
                if n is not None and re.fullmatch(r"[1-4]", n.strip()):
                    display = a
                    break
            time.sleep(0.05)
        if display is None:
            log("clock: no label shows the seconds 1 to 4 s after the start")
            return 2
        del before

        def count():
            n = name_of(display)
            try:
                return int(n.strip())
            except Exception:
                return None

        def tick_moment(not_before):
            """Polls from `not_before` on until the count changes; (count, moment)."""
            while time.monotonic() < not_before:
                time.sleep(min(0.2, not_before - time.monotonic()))
            first = count()
            end = time.monotonic() + 3
            while time.monotonic() < end:
                c = count()
                t = time.monotonic()
                if c is not None and c != first:
                    return c, t
                time.sleep(0.002)
            return None, None

        checks = []
        k = 1
        while True:
            target = o.every * k if o.every * k < o.duration else o.duration
            # Begin polling 0.4 s before the tick that should come at `target` s.
            c, t = tick_moment(t0 + target - 0.4)
            if c is not None:
                lag = (t - t0 - c) * 1000
                checks.append((t - t0, c, lag))
                print(f"check elapsed={t - t0:.3f} shown={c} lag_ms={lag:.1f}", flush=True)
            else:
                print(f"check_missed at={target:.0f}", flush=True)
            if target >= o.duration:
                break
            k += 1

        # The end: the count shown against the whole seconds elapsed, read mid-second.
        time.sleep(0.5)
        elapsed = time.monotonic() - t0
        shown = count()
        print(f"end_elapsed_s {elapsed:.3f}")
        print(f"end_shown {shown}")
        if shown is not None:
            print(f"end_offset_s {int(elapsed) - shown}")
        if checks:
            lags = [c[2] for c in checks]
            print(f"lag_first_ms {lags[0]:.1f}")
            print(f"lag_last_ms {lags[-1]:.1f}")
            print(f"lag_min_ms {min(lags):.1f}")
            print(f"lag_max_ms {max(lags):.1f}")
            if len(checks) >= 2:
                xs = [c[0] for c in checks]
                mx = sum(xs) / len(xs)
                my = sum(lags) / len(lags)
                sxx = sum((x - mx) ** 2 for x in xs)
                slope = sum((x - mx) * (y - my) for x, y in zip(xs, lags)) / sxx if sxx else 0
                print(f"drift_ms_per_100s {slope * 100:.2f}")
        return 0
    finally:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()


if __name__ == "__main__":
    sys.exit(main())
