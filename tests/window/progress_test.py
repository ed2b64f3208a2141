#!/usr/bin/python3
"""The Progress window of the real program: opened with F2 and from the drill window's context
menu, its figures read over AT-SPI against figures computed here from the database itself (with
Python's sqlite3, not Numora's code), the chart's picture after a sheet is played, Export CSV
read back with the csv module, and Forget everything.

    progress_test.py PROGRAM CASE

Runs on the private display and AT-SPI bus of `xvfb_run.py --a11y`, with XDG_DATA_HOME in a
folder of its own. PROGRAM is the test build, numora-seeded.
"""

import csv
import os
import sqlite3
import subprocess
import sys
import tempfile
import time

import pyatspi

from drill_test import Numora, check, descendants, run, wait_for, COLUMNS, SHORT_ROWS
from progress_figures import (SCHEMA, database_path, expected_facts, expected_rows, expected_summary, iso,  # noqa: F401
                              make_fixture)
from verdict import FAILURES, arguments, verdict

TITLE = "Progress — Numora"
FACTS = "Facts: median seconds to the right answer, last 30 days"
# ---- The window over AT-SPI ----

class Progress:
    """The Progress window of a running Numora, found in the accessible tree."""

    def __init__(self, numora):
        self.numora = numora
        self.frame = wait_for(self._frame, "the Progress window in the accessible tree")
        self.objects = list(descendants(self.frame))

    def _frame(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == self.numora.process.pid:
                for j in range(app.childCount):
                    frame = app.getChildAtIndex(j)
                    if frame is not None and frame.name == TITLE and frame.getState().contains(pyatspi.STATE_SHOWING):
                        return frame
        return None

    def find(self, role, name=None):
        for accessible in self.objects:
            if accessible.getRoleName() == role and (name is None or accessible.name == name):
                return accessible
        raise AssertionError(f"no {role} {name!r} in the Progress window")

    def summary(self):
        """The window's first text."""
        for accessible in self.objects:
            if accessible.getRoleName() == "label":
                return accessible.name
        raise AssertionError("the Progress window has no text")

    def facts(self):
        return self.find("table", FACTS).queryTable()

    def drills(self):
        return self.find("table", "Drills, newest first").queryTable()


def launch(program, data_home):
    os.environ["XDG_DATA_HOME"] = data_home
    return Numora(program)


def open_with_f2(numora):
    numora.key("F2")
    return Progress(numora)


def f2_opens_it_and_the_drill_goes_on(program, data_home):
    numora = launch(program, data_home)
    try:
        numora.start_drill()
        numora.type(str(int(numora.cell(1, 0)) + int(numora.cell(0, 1))))
        numora.key("Return")
        wait_for(lambda: numora.cell(1, 1) != "" and numora.entry_text() == "", "the first answer to be taken")
        progress = open_with_f2(numora)
        check(progress.summary() == "No sheets yet. Play a sheet in the drill window: its time, and how quickly you answered each sum, will show here.",
              f"the empty record's summary reads {progress.summary()!r}")
        # The drill went on: the clock still counts, and the second cell is still the one to answer.
        before = numora.seconds.name
        wait_for(lambda: numora.seconds.name != before, "the seconds to go on counting with the Progress window open")
        check(numora.cell(1, 2) == "", "the second cell changed")
        # Back in the drill window, the entry box still has the focus and takes the next answer.
        run("xdotool", "windowfocus", "--sync", str(numora.window_id))
        wait_for(lambda: run("xdotool", "getwindowfocus").strip() == str(numora.window_id), "the drill window to take the focus back")
        numora.type(str(int(numora.cell(1, 0)) + int(numora.cell(0, 2))))
        numora.key("Return")
        wait_for(lambda: numora.cell(1, 2) != "", "the second answer to be taken")
    finally:
        numora.stop()


def context_menu_opens_it(program, data_home):
    numora = launch(program, data_home)
    try:
        # The window's background: a corner of the client area where the design puts no control.
        component = numora.frame.queryComponent()
        x, y, width, height = component.getExtents(pyatspi.DESKTOP_COORDS)
        corner = (x + width - 4, y + height - 4)
        check(component.getAccessibleAtPoint(*corner, pyatspi.DESKTOP_COORDS) is None, "a control lies in the corner")
        run("xdotool", "mousemove", "--sync", str(corner[0]), str(corner[1]), "click", "3")
        # The menu's one item, by its mnemonic.
        numora.key("p")
        Progress(numora)
    finally:
        numora.stop()


def figures_are_the_databases(program, data_home):
    path = database_path(data_home)
    make_fixture(path, 300)
    numora = launch(program, data_home)
    try:
        started = time.monotonic()
        progress = open_with_f2(numora)
        check(progress.summary() == expected_summary(path, 3), f"the summary reads {progress.summary()!r}, "
              f"the database gives {expected_summary(path, 3)!r}")
        facts = progress.facts()
        check((facts.nRows, facts.nColumns) == (9, 9), f"the table of facts is {facts.nRows} x {facts.nColumns}")
        want = expected_facts(path)
        got = {(r, c): facts.getAccessibleAt(r - 1, c - 1).name for r in range(1, 10) for c in range(1, 10)}
        wrong = {key: (got[key], want[key]) for key in want if got[key] != want[key]}
        check(not wrong, f"{len(wrong)} fact cells differ from the database (read, computed): {dict(list(wrong.items())[:5])}")
        check([facts.getColumnHeader(c).name for c in range(9)] == [f"Column digit {c}" for c in range(1, 10)],
              "the columns' headers are not the column digits")
        check([facts.getRowHeader(r).name for r in range(9)] == [f"Row digit {r}" for r in range(1, 10)],
              "the rows' headers are not the row digits")
        drills = progress.drills()
        check(drills.nRows == 300, f"the list holds {drills.nRows} drills")
        got_rows = [[drills.getAccessibleAt(r, c).name for c in range(5)] for r in range(25)]
        check(got_rows == expected_rows(path, 25), f"the list's first rows read {got_rows[:3]}, "
              f"the database gives {expected_rows(path, 3)}")
        # Another length, chosen in the window.
        combo = progress.find("combo box")
        combo.queryAction().doAction(0)
        numora.key("Down", "Return")
        wait_for(lambda: progress.summary() == expected_summary(path, 5),
                 lambda: f"the Middle summary {expected_summary(path, 5)!r}, not {progress.summary()!r}")
        print(f"opened and read in {time.monotonic() - started:.2f} s")
    finally:
        numora.stop()


def chart_picture(numora):
    progress = Progress(numora)
    chart = next(a for a in progress.objects if a.name == "Chart of times")
    x, y, width, height = chart.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    with tempfile.NamedTemporaryFile(suffix=".png") as shot:
        run("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", shot.name)
        return open(shot.name, "rb").read()


def play_short_sheet(numora):
    numora.start_drill()
    for r in range(1, SHORT_ROWS + 1):
        for c in range(1, COLUMNS + 1):
            numora.type(str(int(numora.cell(r, 0)) + int(numora.cell(0, c))))
            numora.key("Return")
    wait_for(lambda: numora.cell(SHORT_ROWS, COLUMNS) != "", "the last cell to be answered")


def chart_changes_when_a_sheet_ends(program, data_home):
    path = database_path(data_home)
    make_fixture(path, 40)
    numora = launch(program, data_home)
    try:
        progress = open_with_f2(numora)
        before_summary = progress.summary()
        before = chart_picture(numora)
        run("xdotool", "windowfocus", "--sync", str(numora.window_id))
        wait_for(lambda: run("xdotool", "getwindowfocus").strip() == str(numora.window_id), "the drill window's focus")
        play_short_sheet(numora)
        # The open window shows the new sheet: its summary counts it today, its chart has its mark.
        wait_for(lambda: progress.summary() != before_summary,
                 lambda: f"the summary to change from {before_summary!r} after the sheet")
        check("Today: " in progress.summary(), "the summary lost its words")
        wait_for(lambda: chart_picture(numora) != before, "the chart's picture to change")
        check(progress.drills().nRows == 41, f"the list holds {progress.drills().nRows} drills, not 41")
        check(progress.drills().getAccessibleAt(0, 1).name == "Short" and progress.drills().getAccessibleAt(0, 4).name == "done",
              "the newest row is not the Short sheet just done")
    finally:
        numora.stop()


def press(progress, name):
    button = progress.find("push button", name)
    button.queryAction().doAction(0)


def dialog_of(numora, title):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == numora.process.pid:
            for j in range(app.childCount):
                window = app.getChildAtIndex(j)
                if window is not None and window.name == title and window.getState().contains(pyatspi.STATE_SHOWING):
                    return window
    return None


def export_reads_back(program, data_home):
    path = database_path(data_home)
    make_fixture(path, 120)
    numora = launch(program, data_home)
    target = os.path.join(data_home, "export, one.csv")
    try:
        progress = open_with_f2(numora)
        press(progress, "Export CSV…")
        wait_for(lambda: dialog_of(numora, "Export CSV"), "the save dialog")
        numora.key("ctrl+a")
        numora.type(target)
        numora.key("Return")
        wait_for(lambda: os.path.exists(target) and dialog_of(numora, "Export CSV"), "the export and its message")
        numora.key("Return")
    finally:
        numora.stop()
    with open(target, newline="", encoding="utf-8") as f:
        drills = list(csv.DictReader(f))
    db = sqlite3.connect(path)
    want = db.execute("SELECT id, seconds, done, wrong FROM drill ORDER BY id").fetchall()
    answers = db.execute("SELECT count(*) FROM answer WHERE ms IS NOT NULL").fetchone()[0] + \
        db.execute("SELECT count(*) FROM wrong").fetchone()[0]
    db.close()
    check(len(drills) == len(want), f"the CSV holds {len(drills)} drills, the database {len(want)}")
    header = list(drills[0].keys())
    check(all(str(w[0]) in row.values() and str(w[1]) in row.values() for row, w in zip(drills, want)),
          f"the CSV's rows are not the database's drills (header {header})")
    with open(target.replace(".csv", "-answers.csv"), newline="", encoding="utf-8") as f:
        lines = list(csv.reader(f))
    check(len(lines) == answers + 1, f"the answers' CSV holds {len(lines) - 1} lines, the database {answers} answers")


def forget_empties_it(program, data_home):
    path = database_path(data_home)
    make_fixture(path, 60)
    numora = launch(program, data_home)
    try:
        progress = open_with_f2(numora)
        press(progress, "Forget everything…")
        box = wait_for(lambda: dialog_of(numora, "Forget everything"), "the confirmation")
        # Cancel is the default: Escape keeps everything.
        numora.key("Escape")
        wait_for(lambda: not dialog_of(numora, "Forget everything"), "the confirmation to close")
        db = sqlite3.connect(path)
        check(db.execute("SELECT count(*) FROM drill").fetchone()[0] == 60, "Escape forgot the drills")
        press(progress, "Forget everything…")
        box = wait_for(lambda: dialog_of(numora, "Forget everything"), "the confirmation")
        next(a for a in descendants(box) if a.getRoleName() == "push button" and a.name == "Forget everything").queryAction().doAction(0)
        wait_for(lambda: progress.summary().startswith("No sheets yet."), lambda: f"the empty record's words, not {progress.summary()!r}")
        check(db.execute("SELECT count(*) FROM drill").fetchone()[0] == 0, "the database still holds drills")
        check(db.execute("SELECT count(*) FROM answer").fetchone()[0] == 0, "the database still holds answers")
        check(progress.drills().nRows == 0, "the list still holds drills")
        db.close()
    finally:
        numora.stop()


def notice_when_the_record_cannot_be_read(program, data_home):
    path = database_path(data_home)
    os.makedirs(os.path.dirname(path))
    garbage = b"not a database, " * 512
    with open(path, "wb") as f:
        f.write(garbage)
    numora = launch(program, data_home)
    try:
        progress = open_with_f2(numora)
        notices = [a.name for a in progress.objects if a.getRoleName() == "label" and a.name.startswith("Numora cannot read its record")]
        check(len(notices) == 1 and notices[0].endswith("The drills of this session are kept until Numora closes."),
              f"the notice reads {notices}")
        check(progress.summary().startswith("No sheets yet."), f"the summary reads {progress.summary()!r}")
    finally:
        numora.stop()
    with open(path, "rb") as f:
        check(f.read() == garbage, "the file was changed")


def by_itself_it_follows_the_record(program, data_home):
    """numora-progress, the desktop entry's action: the Progress window alone, shown anew when a
    drill is written to the record by another program."""
    path = database_path(data_home)
    make_fixture(path, 30)
    os.environ["XDG_DATA_HOME"] = data_home
    process = subprocess.Popen([program])

    class Alone:
        pass
    alone = Alone()
    alone.process = process
    try:
        progress = Progress(alone)
        check(progress.drills().nRows == 30, f"the list holds {progress.drills().nRows} drills")
        check(progress.summary() == expected_summary(path, 3), f"the summary reads {progress.summary()!r}")
        db = sqlite3.connect(path)
        now_ms = int(time.time() * 1000)
        db.execute("INSERT INTO drill (begun, begun_unix_ms, utc_offset_min, rows, col_digits, row_digits, seconds,"
                   " cells_right, done, stopped, length_changed, wrong, refused) VALUES (?,?,0,3,'1234567891','123',7,30,1,0,0,0,0)",
                   (iso(now_ms, 0), now_ms))
        db.commit()
        db.close()
        wait_for(lambda: progress.drills().nRows == 31, "the new drill in the list")
        wait_for(lambda: progress.summary() == expected_summary(path, 3),
                 lambda: f"the summary {expected_summary(path, 3)!r}, not {progress.summary()!r}")
        check(progress.summary().startswith("Short: best 7 s"), f"the summary reads {progress.summary()!r}")
    finally:
        process.terminate()
        process.wait(timeout=10)


CASES = {case.__name__: case for case in [
    f2_opens_it_and_the_drill_goes_on, context_menu_opens_it, figures_are_the_databases,
    chart_changes_when_a_sheet_ends, export_reads_back, forget_empties_it, notice_when_the_record_cannot_be_read,
    by_itself_it_follows_the_record]}


def run_case(program, case):
    with tempfile.TemporaryDirectory() as data_home:
        CASES[case](program, data_home)


def main():
    program, case = arguments(CASES)
    return verdict(lambda: run_case(program, case), case, failures=(*FAILURES, StopIteration), told=repr)


if __name__ == "__main__":
    sys.exit(main())
