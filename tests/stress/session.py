"""A private X session for tests of the real window: an Xvfb display of its own, a private D-Bus
session bus (so that nothing autolaunches one through dbus-launch, and nothing of the desktop that
runs the tests is reached), optionally the accessibility bus on it, and the program started there
with its standard error kept. Everything is stopped again on close, whatever happened."""

import os
import shutil
import signal
import subprocess
import tempfile
import time


class Session:
    def __init__(self, accessible=False, size="1280x1024x24"):
        self._procs = []
        self.tmp = tempfile.mkdtemp(prefix="numora-session-")
        self.env = dict(os.environ)
        # Nothing of the desktop that runs the tests reaches the program.
        for name in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
                     "QT_ACCESSIBILITY", "QT_SCALE_FACTOR", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE"):
            self.env.pop(name, None)
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.env["XDG_RUNTIME_DIR"] = self.tmp
        # The record of the drills played goes to the session's folder, never to the user's.
        self.env["XDG_DATA_HOME"] = os.path.join(self.tmp, "data")
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size, "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self._procs.append(xvfb)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.env["DISPLAY"] = self.display
        self._start_session_bus()
        if accessible:
            self._start_accessibility_bus()

    def _start_session_bus(self):
        bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.env, text=True)
        self._procs.append(bus)
        address = bus.stdout.readline().strip()
        if not address:
            self.close()
            raise RuntimeError("dbus-daemon did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_accessibility_bus(self):
        self._procs.append(subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.env))
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.env["QT_ACCESSIBILITY"] = "1"
        self.env["NO_AT_BRIDGE"] = "0"
        # pyatspi in this process reads the same bus.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["DISPLAY"] = self.display
        time.sleep(0.3)

    def launch(self, program, *args, env=None):
        """Starts the program on the display; returns the process, its stderr in self.stderr_path."""
        self.stderr_path = os.path.join(self.tmp, f"stderr-{len(self._procs)}.txt")
        with open(self.stderr_path, "w") as err:
            proc = subprocess.Popen([program, *args], stdout=subprocess.DEVNULL, stderr=err,
                                    env={**self.env, **(env or {})})
        self._procs.append(proc)
        return proc

    def window(self, name="^Numora$", timeout=30):
        """The X id of the visible window with that name, waiting for it to appear."""
        out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", name],
                             env=self.env, capture_output=True, text=True, timeout=timeout)
        ids = out.stdout.split()
        if not ids:
            raise RuntimeError(f"no window named {name}")
        return int(ids[0])

    def focus(self):
        """The X id of the window that has the keyboard focus."""
        out = subprocess.run(["xdotool", "getwindowfocus"], env=self.env, capture_output=True, text=True, timeout=30)
        return int(out.stdout.strip() or 0)

    def geometry(self, window):
        """(x, y, width, height) of the window's client area on the screen."""
        out = subprocess.run(["xwininfo", "-id", str(window)], env=self.env,
                             capture_output=True, text=True, check=True).stdout
        info = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
        return tuple(int(info[k].strip()) for k in
                     ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def stderr(self):
        with open(self.stderr_path) as f:
            return f.read()

    def close(self):
        for proc in reversed(self._procs):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
