#!/usr/bin/python3
"""Numora as a Wayland client of a real compositor, weston, with Qt's Wayland platform plugin.

    wayland_test.py PROGRAM CASE

Runs under xvfb_run.py, for its private session bus (and with --a11y its AT-SPI bus) and its
runtime folder, where weston makes its socket. The program gets no X display: only the Wayland
one. What the compositor shows is read from weston itself, through its debug protocol
(weston --debug, weston-debug scene-graph): each top-level window with its title, its app id,
its place and its opaque region, which Qt sets to the window's content without the frame that it
draws around it.

Cases:
  headless_window      weston's headless backend: the window appears, with the app id
                       org.numora.Numora, the title "Numora" and its content at the design size,
                       and the program prints nothing.
  drill_in_nested_weston
                       weston's X11 backend, its output a window on the Xvfb display, driven with
                       real X events (xdotool) that weston hands on as Wayland input: Enter starts
                       a drill, the first row is typed, and a click on Exit ends the program with
                       status 0, having printed nothing.
  compositor_lost      weston's headless backend, killed once the window shows: the program ends
                       within 1 s with one line naming the Wayland display, and status 1.
  clipboard_in_nested_weston OWNER
                       weston's X11 backend as above; OWNER is wayland_owner, a clipboard owner
                       of the test's own: one that never writes holds nothing up (Ctrl+V, then a
                       digit, which shows within 1.5 s), and one that answers has its text pasted
                       and judged right.
"""

import contextlib
import os
import re
import signal
import subprocess
import sys
import time

from verdict import verdict
from waiting import PATIENCE  # seconds that any one awaited condition may take

APP_ID = "org.numora.Numora"
CLIENT_SIZE = (510, 373)  # the window's content at 96 dots per inch
EXIT_CENTRE = (16 + 36, 240 + 12)  # the Exit button, from the content's corner
COLUMNS = 10
OUTPUT = (1024, 768)  # weston's output, in pixels
TOPLEVEL = re.compile(
    r"View \d+ \(role xdg_toplevel, PID (\d+), .*top-level window '([^']*)' of ([^,]*), [^)]*\):\n"
    r"\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)\n"
    r"(?:\s*\[opaque: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)\])?")


class Failure(Exception):
    pass


def wait_for(condition, what, patience=PATIENCE):
    deadline = time.monotonic() + patience
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what() if callable(what) else what}")
        time.sleep(0.1)


class Weston:
    """weston on a socket of its own in the runtime folder, with its debug protocol on."""

    def __init__(self, backend, *options):
        self.runtime = os.environ["XDG_RUNTIME_DIR"]
        self.socket = f"numora-weston-{os.getpid()}"
        self.log = os.path.join(self.runtime, "weston.log")
        self.env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET")}
        with open(os.path.join(self.runtime, "weston.stderr"), "w") as err:
            self.process = subprocess.Popen(
                ["weston", f"--backend={backend}", f"--socket={self.socket}", "--debug", "--idle-time=0",
                 f"--log={self.log}", *options],
                env=self.env, stdin=subprocess.DEVNULL, stdout=err, stderr=err)
        self.env["WAYLAND_DISPLAY"] = self.socket
        try:
            wait_for(self._ready, "weston to take clients")
        except BaseException:
            self.stop()
            raise

    def _ready(self):
        if self.process.poll() is not None:
            with open(self.log) as log:
                raise Failure(f"weston ended with status {self.process.returncode}:\n{log.read()}")
        return os.path.exists(os.path.join(self.runtime, self.socket)) and self.scene_graph() is not None

    def scene_graph(self):
        run = subprocess.run(["weston-debug", "scene-graph"], env=self.env, capture_output=True,
                             text=True, timeout=PATIENCE)
        return run.stdout if run.returncode == 0 else None

    def toplevels(self):
        """(pid, title, app id, (x, y, width, height) of the frame, (x, y, w, h) of the content)."""
        found = []
        for m in TOPLEVEL.finditer(self.scene_graph() or ""):
            x0, y0, x1, y1 = map(int, m.group(4, 5, 6, 7))
            content = None
            if m.group(8):
                cx0, cy0, cx1, cy1 = map(int, m.group(8, 9, 10, 11))
                content = (cx0, cy0, cx1 - cx0, cy1 - cy0)
            found.append((int(m.group(1)), m.group(2), m.group(3), (x0, y0, x1 - x0, y1 - y0), content))
        return found

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Numora:
    """The program as a Wayland client of `weston`, with no X display."""

    def __init__(self, program, weston):
        self.weston = weston
        env = {k: v for k, v in weston.env.items() if k != "DISPLAY"}
        env.update(QT_QPA_PLATFORM="wayland")
        # Under LeakSanitizer (fuzz/sanitize.sh), what Qt's Wayland plugin keeps until the end,
        # told by its functions, which only the slow unwinder sees past libwayland's frames.
        supp = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wayland.lsan.supp")
        env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS"), f"suppressions={supp}:print_suppressions=0"]))
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "fast_unwind_on_malloc=0"]))
        self.stderr_path = os.path.join(weston.runtime, "numora.stderr")
        with open(self.stderr_path, "w") as err:
            self.process = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=err)

    def window(self):
        def mine():
            if self.process.poll() is not None:
                raise Failure(f"the program ended with status {self.process.returncode}: {self.stderr()}")
            return [t for t in self.weston.toplevels() if t[0] == self.process.pid]
        return wait_for(mine, lambda: f"a window of the program; weston shows {self.weston.toplevels()}")[0]

    def stderr(self):
        with open(self.stderr_path) as f:
            return f.read()

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(10)


def check_window(numora):
    _, title, app_id, frame, content = numora.window()
    if app_id != APP_ID:
        raise Failure(f"the window's app id is {app_id!r}, not {APP_ID!r}")
    if title != "Numora":
        raise Failure(f"the window's title is {title!r}")
    if content is None or content[2:] != CLIENT_SIZE:
        raise Failure(f"the window's content is {content}, not {CLIENT_SIZE[0]}x{CLIENT_SIZE[1]} (frame {frame})")
    return content


def check_silent(numora):
    if numora.stderr():
        raise Failure(f"the program printed:\n{numora.stderr()}")


@contextlib.contextmanager
def on_weston(program, nested=False):
    """weston, on its headless backend or nested (its X11 backend, its output a window on the Xvfb
    display), and the program as its client; both stopped at the end."""
    options = [f"--width={OUTPUT[0]}", f"--height={OUTPUT[1]}", *(["--output-count=1"] if nested else [])]
    weston = Weston("x11-backend.so" if nested else "headless-backend.so", *options)
    try:
        numora = Numora(program, weston)
        try:
            yield weston, numora
        finally:
            numora.stop()
    finally:
        weston.stop()


def headless_window(program):
    with on_weston(program) as (weston, numora):
        content = check_window(numora)
        time.sleep(1)  # anything that Qt would print about the window comes now
        check_silent(numora)
        if numora.process.poll() is not None:
            raise Failure(f"the program ended with status {numora.process.returncode}:\n{numora.stderr()}")
        print(f"window {APP_ID} shown, content {content[2]}x{content[3]} at {content[0]},{content[1]}")


def compositor_lost(program):
    with on_weston(program) as (weston, numora):
        check_window(numora)
        killed = time.monotonic()
        weston.process.kill()
        weston.process.wait()
        try:
            status = numora.process.wait(10)
        except subprocess.TimeoutExpired:
            raise Failure("the program still ran 10 s after its compositor was killed")
        took = time.monotonic() - killed
        want = f'numora: the connection to the Wayland display "{weston.socket}" was lost\n'
        print(f"ended {took * 1000:.0f} ms after the compositor was killed, status {status}, "
              f"printed {numora.stderr()!r}")
        if took > 1 or status != 1 or numora.stderr() != want:
            raise Failure(f"wanted the end within 1 s, status 1 and the one line {want!r}")


def x_window_origin(name):
    """Where the X window of that name lies on the screen (no window manager moves it)."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, check=True).stdout
    m = re.search(rf'"{re.escape(name)}[^"]*":.*\s\d+x\d+\+(-?\d+)\+(-?\d+)', tree)
    if not m:
        raise Failure(f"no X window {name!r}:\n{tree}")
    return int(m.group(1)), int(m.group(2))


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True, timeout=60)


class Nested:
    """The program's window in nested weston, driven with real X events and read over AT-SPI,
    once its Start button has the focus."""

    def __init__(self, numora):
        import pyatspi
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "stress"))
        import sheet_reader
        self.pyatspi, self.sheet_reader = pyatspi, sheet_reader
        self.numora = numora
        self.content = check_window(numora)
        self.origin = x_window_origin("Weston Compositor")
        ox, oy = self.origin
        # weston's X11 backend moves its pointer by the X pointer's steps, from wherever it
        # stood: two opposite corners of the output pin it, and from then on the two agree.
        # With no window manager the X keyboard focus follows the pointer into weston's window.
        xdotool("mousemove", "--sync", str(ox), str(oy))
        xdotool("mousemove", "--sync", str(ox + OUTPUT[0] - 1), str(oy + OUTPUT[1] - 1))
        self.app = sheet_reader.application()
        start = wait_for(lambda: sheet_reader.find(
            self.app, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Start"), "the Start button")
        wait_for(lambda: start.getState().contains(pyatspi.STATE_FOCUSED), "Start to have the focus")

    def start_drill(self):
        """Enter on Start: the sheet, once its header digits show and its first cell is current."""
        xdotool("key", "Return")
        sheet = self.sheet_reader.Sheet(self.app)
        wait_for(lambda: sheet.current() == (1, 1) and all(
            len(sheet.text(0, c)) == 1 for c in range(1, COLUMNS + 1)), "a drill to start")
        return sheet

    def move_to(self, x, y, *then):
        """The pointer to (x, y) of the window's content, and then xdotool's `then`."""
        cx, cy, _, _ = self.content
        xdotool("mousemove", "--sync", str(self.origin[0] + cx + x), str(self.origin[1] + cy + y), *then)

    def exit(self):
        """A click on Exit: the program ends with status 0, having printed nothing."""
        self.move_to(*EXIT_CENTRE, "click", "1")
        try:
            status = self.numora.process.wait(PATIENCE)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after a click on Exit")
        if status != 0:
            raise Failure(f"the program ended with status {status}:\n{self.numora.stderr()}")
        check_silent(self.numora)


def drill_in_nested_weston(program):
    with on_weston(program, nested=True) as (weston, numora):
        window = Nested(numora)
        sheet = window.start_drill()
        answers = [str(sheet.expected(1, c)) for c in range(1, COLUMNS + 1)]
        xdotool("key", "--delay", "20", *[key for a in answers for key in [*a, "Return"]])
        wait_for(lambda: [sheet.text(1, c) for c in range(1, COLUMNS + 1)] == answers,
                 lambda: f"the first row to read {answers}, it reads "
                         f"{[sheet.text(1, c) for c in range(1, COLUMNS + 1)]}")
        wait_for(lambda: sheet.current() == (2, 1), lambda: f"the cursor on row 2, it is on {sheet.current()}")
        window.exit()
        print(f"drill on weston's X11 backend: first row {' '.join(answers)} typed, Exit clicked, status 0")


def progress_in_nested_weston(program):
    """F2, and the menu of the drill window's background, open the Progress window as a second
    top-level of the program, which weston shows with its title; Escape closes it again."""
    with on_weston(program, nested=True) as (weston, numora):
        window = Nested(numora)
        _, _, cw, ch = window.content

        def titles():
            return sorted(t[1] for t in weston.toplevels() if t[0] == numora.process.pid)
        xdotool("key", "F2")
        wait_for(lambda: titles() == ["Numora", "Progress — Numora"], lambda: f"the Progress window; weston shows {titles()}")
        progress = [t for t in weston.toplevels() if t[0] == numora.process.pid and t[1] != "Numora"][0]
        if progress[2] != APP_ID:
            raise Failure(f"the Progress window's app id is {progress[2]!r}")
        xdotool("key", "Escape")
        wait_for(lambda: titles() == ["Numora"], lambda: f"the Progress window to close; weston shows {titles()}")
        # The drill window's background, in its content's corner, and the menu's item.
        # The menu maps on a frame of the compositor's to come, which a busy machine may make
        # late: a letter typed before it goes to the drill instead, so the menu is asked for
        # again until its letter opens the window.
        for attempt in range(1, 6):
            window.move_to(cw - 4, ch - 4, "click", "3")
            time.sleep(0.3 * attempt)
            xdotool("key", "p")
            try:
                wait_for(lambda: titles() == ["Numora", "Progress — Numora"],
                         lambda: f"the Progress window again; weston shows {titles()}", patience=5 * attempt)
                break
            except Failure:
                if attempt == 5:
                    raise
                xdotool("key", "Escape")  # a menu that came after its letter
        check_silent(numora)
        print("Progress window on weston: F2, Escape, the background's menu")


def owner(program, weston, serial, argument):
    """The test's own clipboard owner (wayland_owner), once the compositor has its selection."""
    process = subprocess.Popen([program, str(serial), argument], env=weston.env, stdout=subprocess.PIPE, text=True)
    if process.stdout.readline().strip() != "owned":
        process.wait()
        raise Failure(f"the clipboard owner did not take the clipboard (status {process.returncode})")
    return process


def clipboard_in_nested_weston(program):
    """A clipboard owner that never writes holds nothing up: Ctrl+V, then a digit, and the digit
    shows with no freeze; then an owner that answers, and its text is pasted and judged."""
    from waiting import figure

    owner_program = sys.argv[3]
    with on_weston(program, nested=True) as (weston, numora):
        owners = []
        try:
            window = Nested(numora)
            sheet = window.start_drill()
            pyatspi = window.pyatspi
            entry = window.sheet_reader.find(window.app, lambda n: n.getRole() == pyatspi.ROLE_TEXT and n.name == "Ans.")

            def typed():
                if numora.process.poll() is not None:
                    raise Failure(f"the program ended with status {numora.process.returncode}: {numora.stderr()}")
                return entry.queryText().getText(0, -1)

            owners.append(owner(owner_program, weston, 1, "--silent"))
            began = time.monotonic()
            xdotool("key", "--delay", "20", "ctrl+v", "4")
            wait_for(lambda: typed() == "4", lambda: f"the digit after the paste, the entry box reads {typed()!r}")
            waited = time.monotonic() - began
            figure("wayland_paste_hung_owner_to_digit_ms", waited * 1000)
            # The digit waits behind the paste, which is given up on after half a second; Qt's
            # own read held the window a second for each of its reads.
            if waited > 1.5:
                raise Failure(f"the digit after a paste from a silent owner took {waited:.2f} s")
            owners.pop().kill()

            answer = str(sheet.expected(1, 1))
            owners.append(owner(owner_program, weston, 2, answer))
            xdotool("key", "--delay", "20", "BackSpace", "ctrl+v")
            wait_for(lambda: typed() == answer, lambda: f"the pasted {answer!r}, the entry box reads {typed()!r}")
            xdotool("key", "Return")
            wait_for(lambda: sheet.current() == (1, 2), lambda: f"the pasted answer judged right, the cursor is on {sheet.current()}")
            window.exit()
            print(f"clipboard on weston: the digit {waited * 1000:.0f} ms after a paste from a silent owner; "
                  f"{answer} pasted from an owner that answers and judged right; status 0")
        finally:
            for process in owners:
                process.kill()
                process.wait()


CASES = {case.__name__: case for case in [headless_window, drill_in_nested_weston, compositor_lost, progress_in_nested_weston,
                                          clipboard_in_nested_weston]}


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[2] not in CASES or (sys.argv[2] == "clipboard_in_nested_weston") != (len(sys.argv) == 4):
        print(f"usage: {sys.argv[0]} PROGRAM {{{','.join(CASES)}}} (clipboard_in_nested_weston: OWNER)", file=sys.stderr)
        return 2
    program, case = sys.argv[1], sys.argv[2]
    return verdict(lambda: CASES[case](program), case, failures=(Failure, subprocess.SubprocessError))


if __name__ == "__main__":
    sys.exit(main())
