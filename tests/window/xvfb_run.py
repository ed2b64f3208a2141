#!/usr/bin/python3
"""Runs one command on a private X server, a new one each time, so that no window test touches
the display or the buses of the machine it runs on.

    xvfb_run.py [--a11y] [--scale FACTOR] [--timeout SECONDS] -- COMMAND [ARGUMENTS...]

The X server is Xvfb on a display number that it picks itself (-displayfd), at 96 dots per inch,
without resetting when its last client leaves (-noreset: a reset drops a client that connects
in that moment, as one program after another on a busy machine does); the command starts once
an X client can open the display.
Qt draws at one device pixel per logical pixel unless --scale asks for more (QT_SCALE_FACTOR, the
one scaling setting that is passed on; the user's own are cleared).
The command always gets a private D-Bus session bus (dbus-run-session). With --a11y that session
also gets an AT-SPI bus (at-spi-bus-launcher) and Qt's accessibility bridge is switched on, so
the command can read the accessible tree with pyatspi. The command runs in a process group of its
own, which is ended whole when it overruns its time. The exit status is the command's.
"""

import argparse
import ctypes
import ctypes.util
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

XVFB_START_SECONDS = 60  # on a busy machine of two cores
A11Y_BUS_START_SECONDS = 60

# Settings of the user's desktop that would change what Qt shows or where it connects.
CLEARED_VARIABLES = (
    "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "DESKTOP_SESSION",
    "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
    "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI",
    "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_IM_MODULE", "XMODIFIERS",
    "GTK_MODULES", "AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY", "GSETTINGS_BACKEND",
)


class Failure(Exception):
    pass


def raise_on_terminate(signum, frame):
    raise SystemExit(128 + signum)


def start_xvfb(log):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-dpi", "96",
         "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + XVFB_START_SECONDS
    try:
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                raise Failure("Xvfb did not start in time")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise Failure("Xvfb ended before it named its display")
            number += chunk
    except BaseException:
        stop(server)
        raise
    finally:
        os.close(read_end)
    display = ":" + number.decode().strip()
    try:
        wait_for_display(display, deadline)
    except BaseException:
        stop(server)
        raise
    return server, display


def wait_for_display(display, deadline):
    """Waits until an X client can open `display` (Xvfb names it once it listens)."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    while True:
        connection = x11.XOpenDisplay(display.encode())
        if connection:
            x11.XCloseDisplay(connection)
            return
        if time.monotonic() > deadline:
            raise Failure(f"the X display {display} named by Xvfb could not be opened")
        time.sleep(0.05)


def signal_group(group, signum):
    try:
        os.killpg(group, signum)
    except ProcessLookupError:
        pass


def stop(process):
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def stop_group(leader):
    """Ends the process group that `leader` started, whatever of it is left."""
    signal_group(leader.pid, signal.SIGTERM)
    try:
        leader.wait(timeout=5)
    except subprocess.TimeoutExpired:
        signal_group(leader.pid, signal.SIGKILL)
        leader.wait()
    time.sleep(0.1)
    signal_group(leader.pid, signal.SIGKILL)


def become_subreaper():
    """Makes this process the one that the buses' daemons fall to when their parents end, so that
    it can reap them; otherwise they would linger as zombies wherever PID 1 does not reap."""
    PR_SET_CHILD_SUBREAPER = 36
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def children_of(parent_pid):
    """The pids of the processes whose parent is `parent_pid`, with their command names."""
    children = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    # The command name is in parentheses; the parent's pid is the second field after.
                    head, _, rest = stat.read().rpartition(")")
                    parent = int(rest.split()[1])
            except (OSError, IndexError, ValueError):
                continue
            if parent == parent_pid:
                children.append((int(entry), head.partition("(")[2]))
    return children


def adopted_children():
    return [pid for pid, _ in children_of(os.getpid())]


def reap_orphans():
    """Ends and reaps whatever the command's daemons left behind with this process."""
    deadline = time.monotonic() + 5
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid:
            continue
        if time.monotonic() > deadline:
            for child in adopted_children():
                os.kill(child, signal.SIGKILL)
            deadline = time.monotonic() + 5
        time.sleep(0.05)


def wait_for_a11y_bus():
    """Waits until the launcher owns its name (asking the bus itself would start another one)."""
    deadline = time.monotonic() + A11Y_BUS_START_SECONDS
    while time.monotonic() < deadline:
        probe = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
            capture_output=True, text=True)
        if probe.returncode == 0 and "boolean true" in probe.stdout:
            return
        time.sleep(0.05)
    raise Failure("the AT-SPI bus did not start in time")


def inside_session(arguments):
    """Runs in the private session bus: starts the AT-SPI bus if asked, then the command."""
    launcher = None
    if arguments.a11y:
        launcher = subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if launcher:
            wait_for_a11y_bus()
        return subprocess.call(arguments.command)
    except FileNotFoundError:
        print(f"xvfb_run: no program {arguments.command[0]}", file=sys.stderr)
        return 127
    except Failure as failure:
        print(f"xvfb_run: {failure}", file=sys.stderr)
        return 125
    finally:
        if launcher:
            stop(launcher)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--a11y", action="store_true", help="start an AT-SPI bus as well")
    parser.add_argument("--scale", type=float, help="device pixels per logical pixel for Qt")
    parser.add_argument("--timeout", type=float, default=120, help="seconds the command may take")
    parser.add_argument("--inside-session", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    arguments = parser.parse_args()
    if arguments.command[:1] == ["--"]:
        arguments.command = arguments.command[1:]
    if not arguments.command:
        parser.error("no command given")
    if arguments.inside_session:
        return inside_session(arguments)

    signal.signal(signal.SIGTERM, raise_on_terminate)
    become_subreaper()
    runtime_dir = tempfile.mkdtemp(prefix="numora-xvfb-")
    log_path = os.path.join(runtime_dir, "xvfb.log")
    server = None
    with open(log_path, "w") as log:
        try:
            server, display = start_xvfb(log)
            environment = {k: v for k, v in os.environ.items() if k not in CLEARED_VARIABLES}
            environment.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime_dir)
            # The record of the drills that a test plays goes to the session's own folder, never
            # to the user's.
            environment["XDG_DATA_HOME"] = os.path.join(runtime_dir, "data")
            if arguments.a11y:
                environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
                # The bus launcher keeps whether accessibility is on (a screen reader turns it
                # on) in memory, not in the user's settings.
                environment["GSETTINGS_BACKEND"] = "memory"
            if arguments.scale:
                environment["QT_SCALE_FACTOR"] = f"{arguments.scale:g}"
            session = [
                "dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--inside-session",
            ] + (["--a11y"] if arguments.a11y else []) + ["--"] + arguments.command
            command = subprocess.Popen(session, env=environment, start_new_session=True)
            try:
                return command.wait(timeout=arguments.timeout)
            except subprocess.TimeoutExpired:
                print(f"xvfb_run: {' '.join(arguments.command)} took more than {arguments.timeout} s",
                      file=sys.stderr)
                return 124
            finally:
                stop_group(command)
        except Failure as failure:
            print(f"xvfb_run: {failure}", file=sys.stderr)
            log.flush()
            with open(log_path) as text:
                sys.stderr.write(text.read())
            return 125
        finally:
            if server:
                stop(server)
            reap_orphans()
            shutil.rmtree(runtime_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
