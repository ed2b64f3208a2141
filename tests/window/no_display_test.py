#!/usr/bin/python3
"""Numora started where no display can be opened: it must print one line that says a graphical
session is needed and which display it tried, and end with status 1 (not Qt's abort, status 134,
after its several lines about platform plugins).

    no_display_test.py PROGRAM
"""

import os
import subprocess
import sys
import tempfile

PROGRAM = sys.argv[1]
NEEDED = "numora: a graphical session is needed, but "

# Everything of the desktop that runs the tests that could give the program a display.
CLEARED = ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
           "XDG_CURRENT_DESKTOP", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY")


def free_x_display():
    """A display number that no X server on this machine listens on, by socket file or by
    abstract socket."""
    with open("/proc/net/unix") as f:
        sockets = f.read()
    for number in range(4242, 5000):
        path = f"/tmp/.X11-unix/X{number}"
        if not os.path.exists(path) and f"@{path}\n" not in sockets:
            return f":{number}"
    raise RuntimeError("no free X display number")


def cases():
    display = free_x_display()
    return [
        ("no display at all", {}, NEEDED + "no X display is set (DISPLAY is empty)"),
        ("an X display with no server", {"DISPLAY": display},
         NEEDED + f'the X display "{display}" could not be opened'),
        ("a Wayland display with no compositor",
         {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "numora-nowhere"},
         NEEDED + 'the Wayland display "numora-nowhere" could not be opened'),
        ("a Wayland session with no compositor falls back to X, which has no server either",
         {"QT_QPA_PLATFORM": "wayland;xcb", "WAYLAND_DISPLAY": "numora-nowhere", "DISPLAY": display},
         NEEDED + f'the X display "{display}" could not be opened'),
        ("a platform plugin that is not installed", {"QT_QPA_PLATFORM": "numora-nosuch"},
         NEEDED + 'Qt\'s platform plugin "numora-nosuch" is not installed'),
    ]


def main():
    failures = 0
    with tempfile.TemporaryDirectory(prefix="numora-nodisplay-") as runtime_dir:
        os.chmod(runtime_dir, 0o700)
        base = {k: v for k, v in os.environ.items() if k not in CLEARED}
        base["XDG_RUNTIME_DIR"] = runtime_dir
        for name, env, expected in cases():
            run = subprocess.run([PROGRAM], env={**base, **env}, stdin=subprocess.DEVNULL,
                                 capture_output=True, text=True, timeout=30)
            problems = []
            if run.returncode != 1:
                problems.append(f"status {run.returncode}, not 1")
            if run.stderr != expected + "\n":
                problems.append(f"printed {run.stderr!r}, not {expected!r}")
            if run.stdout:
                problems.append(f"printed on standard output {run.stdout!r}")
            print(f"{'FAIL' if problems else 'ok'}: {name}" + "".join(f"\n    {p}" for p in problems))
            failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
