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

import contextlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi

from a11y import numora_frame
from verdict import arguments, verdict
from waiting import PATIENCE, figure, wait_for
from xvfb_run import children_of

SEED = "20240601"
ORCA_START_SECONDS = max(PATIENCE, 60)

# Orca's own launcher (/usr/bin/orca), run as it is but for one check: it refuses to start while
# any other Orca of the same user runs, anywhere on the machine. Each test has a bus of its own,
# so the Orca of another session (another test, the user's own) is no concern of it.
ORCA_IN_THIS_SESSION = """
import runpy, sys
main = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")["main"]
main.__globals__["otherOrcas"] = lambda: []
sys.exit(main())
"""


def figure(name, milliseconds, what=""):
    """A measured latency: printed, and kept for `make bench` when NUMORA_FIGURES names a file."""
    print(f"figure {name} {milliseconds:.1f} ms{f' ({what})' if what else ''}", flush=True)
    path = os.environ.get("NUMORA_FIGURES")
    if path:
        with open(path, "a") as figures:
            figures.write(f"{name} {milliseconds:.3f}\n")


def run(*command, timeout=PATIENCE):
    return subprocess.run(command, check=True, capture_output=True, text=True, timeout=timeout).stdout


def check(condition, message):
    if not condition:
        raise AssertionError(message)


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

    def start(self, since=0):
        self.process = subprocess.Popen(
            [sys.executable, "-c", ORCA_IN_THIS_SESSION, "--debug-file", os.path.join(self.dir, "orca-debug.txt"),
             "-u", os.path.join(self.dir, "prefs")],
            env=self.environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: self.heard_since(since, "Screen reader on"), "Orca to speak", ORCA_START_SECONDS)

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

    def wait_quiet(self, quiet=0.5):
        """Waits until Orca has said nothing new for `quiet` seconds, as a player waits for a
        sentence to end before pressing a key."""
        def settled():
            pieces = self.lines()
            return time.time() - (pieces[-1][0] if pieces else 0) >= quiet
        wait_for(settled, lambda: f"Orca to fall quiet; it said {self.said_since(time.time() - 2)!r} lately")

    def pause(self):
        self.process.send_signal(signal.SIGSTOP)

    def resume(self):
        self.process.send_signal(signal.SIGCONT)

    def stop(self, keep=False):
        """Ends Orca and its speech server; the speech and Orca's debug log are kept on request."""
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
        if keep:
            print(f"Orca's speech and debug log: {self.dir}", file=sys.stderr)
        else:
            shutil.rmtree(self.dir, ignore_errors=True)


@contextlib.contextmanager
def screen_reader():
    """A ScreenReader for the block, not started yet; ended after it, its speech and Orca's debug
    log kept if the block failed."""
    reader = ScreenReader()
    passed = False
    try:
        yield reader
        passed = True
    finally:
        reader.stop(keep=not passed)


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
        return numora_frame(self.process.pid)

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
        """The task as Orca hears it after a right answer: the sum alone."""
        return f"{self.cell(row, 0)} plus {self.cell(0, col)}"

    def task_in_row(self, row, col):
        """The task as Orca hears it on a new row: the row, then the sum."""
        return f"Row {row}. {self.task(row, col)}"

    def place(self, row, col):
        """The cell in full, as the entry box is described: its place and its task."""
        return f"row {row}, column {col}: {self.task(row, col)}"

    def sum(self, row, col):
        return int(self.cell(row, 0)) + int(self.cell(0, col))

    def focused(self, role, name):
        found = self.find(role, name)
        return found is not None and found.getState().contains(pyatspi.STATE_FOCUSED)

    def focus(self, under=None):
        """(role, name) of the control that has the focus, or None."""
        for i in range((under or self.frame).childCount):
            child = (under or self.frame).getChildAtIndex(i)
            if child is None or child.getRoleName() == "table":
                continue
            if child.getState().contains(pyatspi.STATE_FOCUSED):
                return child.getRoleName(), child.name
            found = self.focus(child) if child.childCount else None
            if found:
                return found
        return None

    def start(self, reader):
        """Enter on Start, as the player hears it: the first cell's task."""
        mark = reader.mark()
        key("Return")
        wait_for(lambda: len(self.cell(0, 10)) == 1, "the digits of a new drill")
        reader.wait_said(mark, self.task_in_row(1, 1))

    def stderr(self):
        self.errors.seek(0)
        return self.errors.read().decode(errors="replace")

    def check_quiet(self):
        check(self.stderr() == "", f"the program printed {self.stderr()!r}")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=PATIENCE)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.stop()


def tab_to(numora, role, name):
    """Tab until the control has the focus, as a player who listens for it does: each Tab waits
    for the focus to leave the control that had it."""
    for _ in range(10):
        had = numora.focus()
        if had == (role, name):
            return
        key("Tab")
        wait_for(lambda: numora.focus() != had, f"Tab to move the focus from {had}")
    raise AssertionError(f"Tab never reached {role} {name!r}")


def launch(reader, numora):
    reader.wait_said(0, "Numora frame. Start push button")
    mark = reader.mark()
    key("Tab")
    reader.wait_said(mark, "Exit push button")
    mark = reader.mark()
    key("shift+Tab")
    reader.wait_said(mark, "Start push button")


def choose_long(reader, numora):
    tab_to(numora, "radio button", "Short")
    key("Down", "Down")
    wait_for(lambda: numora.table.nRows == 11, "the long sheet")
    tab_to(numora, "push button", "Start")  # from the last option Tab goes round to Start


def start_speaks_the_first_task(reader, numora, name, what):
    """Space on Start: Orca speaks the first cell's task. How soon (the goal is a second) is the
    figure `name` of `make bench`."""
    reader.wait_quiet()
    mark = reader.mark()
    key("space")
    wait_for(lambda: len(numora.cell(0, 10)) == 1 and numora.cell(1, 1) == "", "the digits of a new drill")
    spoken = reader.wait_said(mark, numora.task_in_row(1, 1))
    figure(name, (spoken - mark) * 1000, f"Start on {what} to the first cell's task spoken")


def start_on_long_within_a_second(reader, numora):
    choose_long(reader, numora)
    start_speaks_the_first_task(reader, numora, "orca_start_on_long_ms", "Long")


def start_again_on_an_answered_long_sheet(reader, numora):
    """Start wipes fifty answers: their changes must not drown the words that matter."""
    choose_long(reader, numora)
    numora.start(reader)
    for r in range(1, 6):  # row by row, as fast as Orca follows
        mark = reader.mark()
        key(*[k for c in range(1, 11) for k in [*str(numora.sum(r, c)), "Return"]])
        reader.wait_said(mark, f"Row {r + 1}.")
    mark = reader.mark()
    tab_to(numora, "push button", "Start")
    reader.wait_said(mark, "Start push button")
    start_speaks_the_first_task(reader, numora, "orca_start_again_on_long_ms", "a Long sheet with fifty answers")


def right_answer(reader, numora):
    numora.start(reader)
    answer = str(numora.sum(1, 1))
    key(*answer)
    entry = numora.find("text", "Ans.")
    wait_for(lambda: entry.queryText().getText(0, -1) == answer, f"the entry box to hold {answer}")
    reader.wait_quiet()
    mark = reader.mark()
    key("Return")
    spoken = reader.wait_said(mark, f"{numora.task(1, 2)}.")
    figure("orca_enter_ms", (spoken - mark) * 1000, "Enter on a right answer to the next task spoken")


def wrong_answer(reader, numora):
    numora.start(reader)
    mark = reader.mark()
    key("9", "9", "Return")  # no two digits add up to 99
    reader.wait_said(mark, f"Wrong answer. {numora.task(1, 1)}.")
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
    reader.wait_said(mark, "Sheet of 5 rows.")


def type_short_sheet(reader, numora, at_least=1, by_answer=False):
    """Types the short sheet that was started, a row at a time as a player who listens does: the
    next row is typed once the program took this one and Orca has spoken what it had to say, so
    the narration never falls a sheet behind; the last row once the clock shows `at_least`
    seconds. `by_answer`: each answer once the program took the one before. Returns the time
    before the last row and the seconds shown at the end, once Orca said "Sheet done in" them."""
    reader.wait_quiet()
    for r in range(1, 4):
        if r == 3:
            wait_for(lambda: int(seconds_shown(numora) or 0) >= at_least,
                     f"the clock to show {at_least} s at least", PATIENCE + at_least)
            mark = reader.mark()
        if by_answer:
            for c in range(1, 11):
                key(*str(numora.sum(r, c)), "Return")
                if (r, c) != (3, 10):
                    taken = numora.table.getAccessibleAt(r + c // 10, c % 10 + 1)
                    wait_for(lambda: taken.getState().contains(pyatspi.STATE_SELECTED),
                             f"the answer in row {r}, column {c} to be taken")
        else:
            key(*[k for c in range(1, 11) for k in [*str(numora.sum(r, c)), "Return"]])
        if r < 3:
            current = numora.table.getAccessibleAt(r + 1, 1)
            wait_for(lambda: current.getState().contains(pyatspi.STATE_SELECTED), f"row {r + 1} to be current")
            reader.wait_quiet()
    reader.wait_said(mark, "Sheet done in ")
    seconds = seconds_shown(numora)
    unit = "second" if seconds == "1" else "seconds"
    reader.wait_said(mark, f"Sheet done in {seconds} {unit}.")
    return mark, int(seconds)


def end_of_a_short_sheet(reader, numora):
    numora.start(reader)
    type_short_sheet(reader, numora)


def seconds_shown(numora):
    """The seconds display's count, or None while it is hidden."""
    return next((l.name for l in labels(numora) if l.name.isdigit()), None)


def labels(numora):
    found, stack = [], [numora.frame]
    while stack:
        node = stack.pop()
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None and child.getRoleName() != "table":
                if child.getRoleName() in ("label", "status bar"):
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
    numora.check_quiet()


def word_keys_after_typing(reader, numora):
    """Ctrl+Left and Ctrl+Right in the answer just typed: Orca reads the word at the caret (it asks
    for words at the end of the text), and the program goes on taking keys."""
    numora.start(reader)
    entry = numora.find("text", "Ans.")
    key("1", "4", "5")
    wait_for(lambda: entry.queryText().getText(0, -1) == "145", "the entry box to hold 145")
    for modifiers, arrow, caret in [("ctrl", "Left", 0), ("ctrl", "Right", 3), ("ctrl+shift", "Left", 0)]:
        # The modifiers held until Orca has spoken, as a player's fingers hold them: Orca takes a
        # caret move for a word's only while Ctrl is down.
        mark = reader.mark()
        run("xdotool", "keydown", modifiers, "key", arrow)
        try:
            reader.wait_said(mark, "145")
        finally:
            run("xdotool", "keyup", modifiers)
        wait_for(lambda: entry.queryText().caretOffset == caret, f"the caret at {caret} after {modifiers}+{arrow}")
    mark = reader.mark()
    key("BackSpace", *str(numora.sum(1, 1)), "Return")
    reader.wait_said(mark, f"{numora.task(1, 2)}.")


def tab_into_the_entry_after_a_change_of_length(reader, numora):
    """Tab from the options round to the entry box after a new length, which loads the first
    cell's text into the box as the focus comes: Orca names the box and reads what it holds,
    whole. Once with an answer typed and not confirmed (the box's text stays), once with the
    first answer right and a longer one typed in the second cell (the box's text and caret
    change)."""
    numora.start(reader)
    for typed, length, rows in [(["1", "6"], "Middle", 6), (["ctrl+a", *str(numora.sum(1, 1)), "Return", "1", "6", "0"], "Short", 4)]:
        key(*typed)
        tab_to(numora, "radio button", "Short" if length == "Middle" else "Middle")
        mark = reader.mark()
        key("Down" if length == "Middle" else "Up")
        wait_for(lambda: numora.table.nRows == rows, f"the {length} sheet")
        reader.wait_said(mark, length)
        tab_to(numora, "push button", "Stop")
        held = numora.cell(1, 1)
        mark = reader.mark()
        key("Tab")
        wait_for(lambda: numora.focused("text", "Ans."), "the focus in the entry box")
        reader.wait_said(mark, f"Ans. text. {held}.")
        # Described by the first cell, where the new length put the cursor.
        reader.wait_said(mark, numora.place(1, 1))


def burst_of_answers_ends_on_the_current_task(reader, numora):
    """Ten right answers typed as fast as a practised player types them (about 3 s): Orca ends on
    the task of the cell to answer now, and says no earlier task after it."""
    numora.start(reader)
    answers = [k for col in range(1, 11) for k in [*str(numora.sum(1, col)), "Return"]]
    run("xdotool", "key", "--delay", str(3000 // len(answers)), *answers, timeout=60)
    last_key = reader.mark()
    current = numora.task_in_row(2, 1)
    wait_for(lambda: numora.table.getAccessibleAt(2, 1).getState().contains(pyatspi.STATE_SELECTED),
             "the cursor on the second row")
    spoken = reader.wait_said(last_key, current, patience=30)
    time.sleep(2)  # anything Orca says of the burst after the current task would come by now
    late = reader.said_since(last_key)
    check(" plus " not in late.split(current)[-1], f"after the current task Orca said an earlier one: {late!r}")
    earlier = late.split(current)[0].count(" plus ")
    figure("orca_burst_to_current_task_ms", (spoken - last_key) * 1000,
           f"the last of ten fast answers to its next task spoken; {earlier} earlier tasks said first")


def where_am_i_and_the_status_bar(reader, numora):
    """Orca's own commands, the focus staying in the entry box: Where Am I (KP_Enter) tells the
    task in full, and "read the status bar" (Orca+KP_Enter) the seconds as they stand."""
    numora.start(reader)
    wait_for(lambda: int(seconds_shown(numora) or 0) >= 1, "the clock to show a second at least")
    mark = reader.mark()
    key("KP_Enter")
    reader.wait_said(mark, numora.place(1, 1))
    seconds = next(l.name for l in labels(numora) if l.getRoleName() == "status bar")
    check(seconds.isdigit(), f"the status bar reads {seconds!r}")
    mark = reader.mark()
    run("xdotool", "keydown", "Insert", "key", "KP_Enter", "keyup", "Insert")
    reader.wait_said(mark, "statusbar")
    said = reader.said_since(mark)
    check(any(str(n) in said for n in range(int(seconds), int(seconds) + 30)),
          f"the status bar command said {said!r}, not the seconds")


def restarted_screen_reader_hears_the_task(reader, numora):
    """Orca ends mid-drill and starts again, as after a crash: the first thing it tells of the
    entry box that has the focus holds the task, without a key pressed."""
    numora.start(reader)
    reader.process.terminate()
    reader.process.wait(timeout=PATIENCE)
    mark = reader.mark()
    reader.start(since=mark)
    reader.wait_said(mark, numora.place(1, 1))


def with_record(drills):
    """A record of `drills` drills in a data folder of the test's own, for the program started next."""
    from progress_figures import make_fixture, database_path
    data_home = tempfile.mkdtemp(prefix="numora-record-")
    make_fixture(database_path(data_home), drills)
    os.environ["XDG_DATA_HOME"] = data_home
    return database_path(data_home)


def progress_summary(reader, numora):
    """F2 opens the Progress window, whose first words are its title and the summary."""
    from progress_figures import expected_summary
    mark = reader.mark()
    key("F2")
    reader.wait_said(mark, "Progress — Numora frame")
    reader.wait_said(mark, expected_summary(numora.record, 3))


def sheet_done_with_the_best_before(reader, numora):
    """The end of a short sheet is told with the best short sheet before it: the record's, read
    here with Python's sqlite3, and then the first sheet's. Only spoken: no label shows it."""
    import sqlite3
    with contextlib.closing(sqlite3.connect(numora.record)) as db:
        (best,), = db.execute("SELECT min(seconds) FROM drill WHERE done AND rows = 3").fetchall()
    check(best is not None, "the fixture has no done short sheet")

    def comparison(best, seconds):
        return f"A new best on Short: the best was {best}." if seconds < best else f"Your best on Short: {best}."

    numora.start(reader)
    mark, first = type_short_sheet(reader, numora, by_answer=True)
    reader.wait_said(mark, f"Sheet done in {first} {'second' if first == 1 else 'seconds'}. {comparison(best, first)}")
    # A second sheet, slower than every one before it.
    best = min(best, first)
    tab_to(numora, "push button", "Start")
    mark = reader.mark()
    key("Return")
    wait_for(lambda: numora.cell(1, 1) == "", "Start to wipe the sheet")
    reader.wait_said(mark, numora.task_in_row(1, 1))
    # Start leaves the first cell's old answer in the entry box.
    entry = numora.find("text", "Ans.")
    key(*["BackSpace"] * len(entry.queryText().getText(0, -1)))
    wait_for(lambda: entry.queryText().getText(0, -1) == "", "the entry box to be emptied")
    mark, second = type_short_sheet(reader, numora, at_least=best + 1, by_answer=True)
    reader.wait_said(mark, f"Sheet done in {second} seconds. Your best on Short: {best}.")
    shown = [label.name for label in labels(numora)]
    check(not any("best" in name for name in shown), f"the window shows the comparison: {shown}")


def progress_fact_cell(reader, numora):
    """A cell of the table of facts is read with its column's header, and a row whole with each
    cell's sum (Orca reads a desktop table's row whole when the row changes, without the row's
    header: the cells' names carry their sums)."""
    from progress_figures import expected_facts
    facts = expected_facts(numora.record)
    key("F2")
    reader.wait_said(0, "Progress — Numora frame")
    mark = reader.mark()
    key("Tab", "Tab")  # from the summary past the length to the table
    reader.wait_said(mark, "Facts: median seconds to the right answer, last 30 days")
    # Into the first row, which Orca reads whole, each cell with its sum.
    key("Right")
    reader.wait_said(mark, ". ".join(facts[1, c] for c in range(1, 10)))
    # Along the row: the column's header and the cell.
    mark = reader.mark()
    key("Right")
    reader.wait_said(mark, f"Column digit 3 column header {facts[1, 3]}")
    # Down a row: the new row, whole.
    mark = reader.mark()
    key("Down")
    reader.wait_said(mark, ". ".join(facts[2, c] for c in range(1, 10)))


CASES = {case.__name__: case for case in [
    launch, start_on_long_within_a_second, start_again_on_an_answered_long_sheet, right_answer, wrong_answer, refused_key, change_of_length,
    end_of_a_short_sheet, quiet_under_a_busy_reader, word_keys_after_typing,
    tab_into_the_entry_after_a_change_of_length, burst_of_answers_ends_on_the_current_task,
    where_am_i_and_the_status_bar, restarted_screen_reader_hears_the_task, progress_summary,
    progress_fact_cell, sheet_done_with_the_best_before]}

# Cases that play on a record of drills made beforehand.
RECORD_CASES = {"progress_summary": 200, "progress_fact_cell": 200, "sheet_done_with_the_best_before": 40}


def screen_reader_started_later(program):
    """Numora first, with no screen reader yet; then Orca, which must find it and speak it."""
    with screen_reader() as reader, Numora(program, reader_running=False) as numora:
        time.sleep(1)
        reader.start()
        # Orca tells the window that it found; a key before that is one it may not follow.
        reader.wait_said(0, "Numora frame")
        mark = reader.mark()
        key("Tab")
        reader.wait_said(mark, "Exit push button")
        numora.attach()
        check(numora.find("table").name == "Sheet", "the sheet is not in the accessible tree")
        numora.check_quiet()


def bridge_joins_after_the_window(program):
    """Orca first; then Numora, whose accessibility bridge learns the bus's address only after the
    window was shown and took the focus (the session's bus launcher, which answers, is held
    meanwhile, as a busy machine may hold it): Orca must still hear the window and its focus,
    without a key pressed."""
    with screen_reader() as reader:
        reader.start()
        launcher = next((pid for pid, name in children_of(os.getppid()) if name.startswith("at-spi-bus-laun")), None)
        check(launcher, "no AT-SPI bus launcher in this session")
        mark = reader.mark()
        os.kill(launcher, signal.SIGSTOP)
        try:
            numora = Numora(program, reader_running=False)
            time.sleep(0.5)
        finally:
            os.kill(launcher, signal.SIGCONT)
        with numora:
            reader.wait_said(mark, "Numora frame. Start push button")
            numora.attach()
            numora.check_quiet()


# Cases that set up the screen reader and the program themselves.
OWN_SESSION_CASES = {case.__name__: case for case in [screen_reader_started_later, bridge_joins_after_the_window]}


def run_case(program, case):
    if case in OWN_SESSION_CASES:
        OWN_SESSION_CASES[case](program)
        return
    record = with_record(RECORD_CASES[case]) if case in RECORD_CASES else None
    with screen_reader() as reader:
        reader.start()
        mark = reader.mark()
        with Numora(program) as numora:
            numora.record = record
            reader.wait_said(mark, "Start push button")
            CASES[case](reader, numora)
            numora.check_quiet()


def main():
    program, case = arguments([*CASES, *OWN_SESSION_CASES])
    return verdict(lambda: run_case(program, case), case)


if __name__ == "__main__":
    sys.exit(main())
