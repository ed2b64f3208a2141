#!/usr/bin/python3
"""Numora played through a real screen reader: Orca, speaking through speech-dispatcher into a
file, on the private display and AT-SPI bus that `xvfb_run.py --a11y` provides.

    orca_test.py PROGRAM CASE

The speech output is speech-dispatcher's generic module, set up in a private configuration to
write each piece of speech as one line, with the time it was spoken, instead of sounding it: so
the test hears exactly what a player would, at the moment they would. Orca runs with a private
home and preferences. The keys are real X key events (xdotool); the program starts with
NUMORA_SEED fixed and without QT_LINUX_ACCESSIBILITY_ALWAYS_ON, as on a desktop.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi

SEED = "20240601"
PATIENCE = 20  # seconds that any one awaited condition may take (Orca lags on a busy machine)
ORCA_START_SECONDS = 30
START_SPEECH_SECONDS = 1.0  # Start on Long to the first cell's task


def run(*command, timeout=PATIENCE):
    return subprocess.run(command, check=True, capture_output=True, text=True, timeout=timeout).stdout


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def wait_for(condition, what, patience=PATIENCE):
    deadline = time.monotonic() + patience
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what() if callable(what) else what}")
        time.sleep(0.05)


def key(*names):
    run("xdotool", "key", "--delay", "40", *names, timeout=60)


class ScreenReader:
    """Orca with a speech output that writes what it speaks, one timed line per piece, to a file."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="numora-orca-")
        self.spoken = os.path.join(self.dir, "spoken.txt")
        open(self.spoken, "w").close()
        home, config = os.path.join(self.dir, "home"), os.path.join(self.dir, "config")
        modules = os.path.join(config, "speech-dispatcher", "modules")
        for folder in (home, modules, os.path.join(self.dir, "speechd-log"), os.path.join(self.dir, "data")):
            os.makedirs(folder, exist_ok=True)
        # Sound is never played: libao's null driver for what the module would play itself.
        with open(os.path.join(home, ".libao"), "w") as libao:
            libao.write("default_driver=null\n")
        with open(os.path.join(config, "speech-dispatcher", "speechd.conf"), "w") as conf:
            conf.write(f'LogLevel 3\nLogDir "{self.dir}/speechd-log"\nAudioOutputMethod "libao"\n'
                       'AddModule "file" "sd_generic" "file.conf"\nDefaultModule file\n')
        with open(os.path.join(modules, "file.conf"), "w") as conf:
            conf.write("GenericExecuteSynth \"printf '%s %s\\\\n' $(date +%s.%N) \\'$DATA\\' >> "
                       f"{self.spoken}\"\n"
                       'GenericLanguage "en" "en" "utf-8"\nAddVoice "en" "MALE1" "en"\nDefaultVoice "MALE1"\n')
        self.environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config,
                                XDG_DATA_HOME=os.path.join(self.dir, "data"),
                                XDG_CACHE_HOME=os.path.join(self.dir, "cache"))
        self.process = None

    def start(self):
        # Orca runs once per user: one that another program of this user runs makes it end at
        # once, so it is started again until it stays.
        deadline = time.monotonic() + ORCA_START_SECONDS
        while True:
            self.process = subprocess.Popen(
                ["orca", "--debug-file", os.path.join(self.dir, "orca-debug.txt"), "-u", os.path.join(self.dir, "prefs")],
                env=self.environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                self.process.wait(timeout=3)
            except subprocess.TimeoutExpired:
                break
            if time.monotonic() > deadline:
                raise AssertionError("Orca did not start: another Orca of this user runs")
            time.sleep(1)
        wait_for(lambda: self.heard_since(0, "Screen reader on"), "Orca to speak", ORCA_START_SECONDS)

    def lines(self):
        """What was spoken so far: (time, text) for each piece."""
        with open(self.spoken, errors="replace") as spoken:
            pieces = []
            for line in spoken.read().splitlines():
                stamp, _, text = line.partition(" ")
                try:
                    pieces.append((float(stamp), text.strip()))
                except ValueError:
                    continue
            return pieces

    def mark(self):
        return time.time()

    def said_since(self, mark):
        """The speech since `mark`, its pieces joined with spaces."""
        return " ".join(text for stamp, text in self.lines() if stamp >= mark and text)

    def heard_since(self, mark, words):
        """The time at which `words` had been spoken since `mark`, or None."""
        text, at = "", None
        for stamp, piece in self.lines():
            if stamp < mark or not piece:
                continue
            text = f"{text} {piece}"
            if words in text:
                return stamp
        return at

    def wait_said(self, mark, words, patience=PATIENCE):
        return wait_for(lambda: self.heard_since(mark, words),
                        lambda: f"Orca to say {words!r}; it said {self.said_since(mark)!r}", patience)

    def pause(self):
        self.process.send_signal(signal.SIGSTOP)

    def resume(self):
        self.process.send_signal(signal.SIGCONT)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGCONT)
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        # The speech server that Orca spawned ends with its pid file's process.
        pid_file = os.path.join(os.environ.get("XDG_RUNTIME_DIR", ""), "speech-dispatcher", "pid",
                                "speech-dispatcher.pid")
        try:
            with open(pid_file) as pid:
                os.kill(int(pid.read().strip()), signal.SIGTERM)
        except (OSError, ValueError):
            pass


class Numora:
    def __init__(self, program, reader_running=True):
        environment = {k: v for k, v in os.environ.items() if k != "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"}
        self.errors = tempfile.TemporaryFile()
        self.process = subprocess.Popen([program], env=dict(environment, NUMORA_SEED=SEED), stderr=self.errors)
        self.window_id = run("xdotool", "search", "--sync", "--onlyvisible", "--name", "^Numora$").split()[0]
        wait_for(lambda: run("xdotool", "getwindowfocus").strip() == self.window_id, "the window to take the focus")
        if reader_running:
            self.attach()

    def attach(self):
        self.frame = wait_for(self._frame, "the window in the accessible tree")
        self.table = self.find("table").queryTable()

    def _frame(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == self.process.pid:
                for j in range(app.childCount):
                    frame = app.getChildAtIndex(j)
                    if frame is not None and frame.getRoleName() == "frame" and frame.name == "Numora":
                        return frame
        return None

    def find(self, role, name=None, under=None):
        under = under or self.frame
        for i in range(under.childCount):
            child = under.getChildAtIndex(i)
            if child is None:
                continue
            if child.getRoleName() == role and (name is None or child.name == name):
                return child
            if child.getRoleName() != "table":
                found = self.find(role, name, child) if child.childCount else None
                if found:
                    return found
        return None

    def cell(self, row, col):
        return self.table.getAccessibleAt(row, col).name

    def task(self, row, col):
        return f"Row {row}, column {col}: {self.cell(row, 0)} plus {self.cell(0, col)}"

    def sum(self, row, col):
        return int(self.cell(row, 0)) + int(self.cell(0, col))

    def focused(self, role, name):
        found = self.find(role, name)
        return found is not None and found.getState().contains(pyatspi.STATE_FOCUSED)

    def start(self, reader):
        """Enter on Start, as the player hears it: the first cell's task."""
        mark = reader.mark()
        key("Return")
        wait_for(lambda: len(self.cell(0, 10)) == 1, "the digits of a new drill")
        reader.wait_said(mark, self.task(1, 1))

    def stderr(self):
        self.errors.seek(0)
        return self.errors.read().decode(errors="replace")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=PATIENCE)


def tab_to(numora, role, name):
    """Tab until the control has the focus, as a player who listens for it does."""
    for _ in range(10):
        if numora.focused(role, name):
            return
        key("Tab")
        time.sleep(0.2)
    raise AssertionError(f"Tab never reached {role} {name!r}")


def launch(reader, numora):
    reader.wait_said(0, "Numora frame. Start push button")
    mark = reader.mark()
    key("Tab")
    reader.wait_said(mark, "Exit push button")
    mark = reader.mark()
    key("shift+Tab")
    reader.wait_said(mark, "Start push button")


def start_on_long_within_a_second(reader, numora):
    mark = reader.mark()
    tab_to(numora, "radio button", "Short")
    key("Down", "Down")
    wait_for(lambda: numora.table.nRows == 11, "the long sheet")
    key("Tab")  # from the last option back to Start
    wait_for(lambda: numora.focused("push button", "Start"), "the focus back on Start")
    reader.wait_said(mark, "Start push button")
    time.sleep(0.5)
    mark = reader.mark()
    key("space")
    wait_for(lambda: len(numora.cell(0, 10)) == 1, "the digits of a new drill")
    spoken = reader.wait_said(mark, numora.task(1, 1), patience=3)
    check(spoken - mark <= START_SPEECH_SECONDS,
          f"Orca spoke the first task {spoken - mark:.2f} s after Start: {reader.said_since(mark)!r}")
    print(f"Start on Long: the first cell's task spoken after {spoken - mark:.3f} s")


def right_answer(reader, numora):
    numora.start(reader)
    mark = reader.mark()
    key(*str(numora.sum(1, 1)), "Return")
    reader.wait_said(mark, f"Correct. {numora.task(1, 2)}")


def wrong_answer(reader, numora):
    numora.start(reader)
    mark = reader.mark()
    key("9", "9", "Return")  # no two digits add up to 99
    reader.wait_said(mark, f"Wrong answer. {numora.task(1, 1)}")
    sign = numora.find("alert")
    check(sign.name == "Wrong answer" and sign.getState().contains(pyatspi.STATE_SHOWING),
          f"the sign is {sign.name!r}, showing: {sign.getState().contains(pyatspi.STATE_SHOWING)}")


def refused_key(reader, numora):
    numora.start(reader)
    for letter in ("a", "plus"):  # the second while the sign shows already
        mark = reader.mark()
        key(letter)
        reader.wait_said(mark, "Digits only")
    check(numora.find("alert").name == "Digits only", "the sign is not named by the refused key")


def change_of_length(reader, numora):
    numora.start(reader)
    key(*str(numora.sum(1, 1)), "Return")
    mark = reader.mark()
    key("Tab")  # from the entry box to the selected option
    wait_for(lambda: numora.focused("radio button", "Short"), "the focus on Short")
    key("Down")
    reader.wait_said(mark, f"Sheet of 5 rows. Row 1, column 1: 1 plus 1")


def end_of_a_short_sheet(reader, numora):
    numora.start(reader)
    keys = [k for r in range(1, 4) for c in range(1, 11) for k in [*str(numora.sum(r, c)), "Return"]]
    time.sleep(1.2)  # the clock shows a second at least
    mark = reader.mark()
    key(*keys)
    seconds = wait_for(lambda: next((l.name for l in labels(numora) if l.name.isdigit()), None), "the seconds")
    first = numora.cell(1, 1)
    unit = "second" if seconds == "1" else "seconds"
    reader.wait_said(mark, f"Sheet done in {seconds} {unit}. Row 1, column 1: ", patience=30)
    reader.wait_said(mark, f"The entry box holds {first}")


def labels(numora):
    found, stack = [], [numora.frame]
    while stack:
        node = stack.pop()
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None and child.getRoleName() != "table":
                if child.getRoleName() == "label":
                    found.append(child)
                stack.append(child)
    return found


def quiet_under_a_busy_reader(reader, numora):
    numora.start(reader)
    # A screen reader that does not answer: the keys that Qt hands it first time out.
    reader.pause()
    try:
        key("1", "2", "BackSpace", "BackSpace", "a", "3")
        time.sleep(2)
    finally:
        reader.resume()
    entry = numora.find("text", "Ans.")
    wait_for(lambda: entry.queryText().getText(0, -1) == "3", lambda: f"the entry box to hold 3, not "
             f"{entry.queryText().getText(0, -1)!r}")
    mark = reader.mark()
    key("BackSpace", "Return")
    reader.wait_said(mark, "Wrong answer")
    check(numora.stderr() == "", f"the program printed {numora.stderr()!r}")


CASES = {case.__name__: case for case in [
    launch, start_on_long_within_a_second, right_answer, wrong_answer, refused_key, change_of_length,
    end_of_a_short_sheet, quiet_under_a_busy_reader]}


def screen_reader_started_later(program):
    """Numora first, with no screen reader yet; then Orca, which must find it and speak it."""
    reader = ScreenReader()
    numora = Numora(program, reader_running=False)
    try:
        time.sleep(1)
        reader.start()
        mark = reader.mark()
        key("Tab")
        reader.wait_said(mark, "Exit push button")
        numora.attach()
        check(numora.find("table").name == "Sheet", "the sheet is not in the accessible tree")
        check(numora.stderr() == "", f"the program printed {numora.stderr()!r}")
    finally:
        numora.stop()
        reader.stop()


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in [*CASES, "screen_reader_started_later"]:
        print(f"usage: {sys.argv[0]} PROGRAM {{{','.join([*CASES, 'screen_reader_started_later'])}}}",
              file=sys.stderr)
        return 2
    program, case = sys.argv[1], sys.argv[2]
    try:
        if case == "screen_reader_started_later":
            screen_reader_started_later(program)
        else:
            reader = ScreenReader()
            try:
                reader.start()
                mark = reader.mark()
                numora = Numora(program)
                try:
                    reader.wait_said(mark, "Start push button")
                    CASES[case](reader, numora)
                    check(numora.stderr() == "", f"the program printed {numora.stderr()!r}")
                finally:
                    numora.stop()
            finally:
                reader.stop()
    except (AssertionError, subprocess.SubprocessError) as failure:
        print(f"FAIL: {case}: {failure}", file=sys.stderr)
        return 1
    print(f"PASS: {case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
