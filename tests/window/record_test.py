#!/usr/bin/python3
"""The record of the drills through the real window: the shipped program played with real X key
events, its database read back with the sqlite3 command-line client.

    record_test.py PROGRAM CASE

Runs on the private display and AT-SPI bus of `xvfb_run.py --a11y`, as root for the cases that
mount a read-only folder or a full tmpfs (inside a private mount namespace: `unshare --mount`).
Each case gives the program an XDG_DATA_HOME of its own.
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi

from drill_test import COLUMNS, PATIENCE, SHORT_ROWS, Numora, check, close_window, descendants, has_state, run, wait_for
from verdict import FAILURES, arguments, verdict

TROUBLE = "numora: the record of drills cannot be kept ("


class Recorded(Numora):
    """The program with XDG_DATA_HOME in `data` and its standard error kept in a file."""

    def __init__(self, program, data):
        self.data = data
        self.database = os.path.join(data, "numora", "numora.sqlite")
        self.stderr_path = os.path.join(os.path.dirname(data), f"stderr-{time.monotonic_ns()}")
        self.stderr = open(self.stderr_path, "w+")
        self.process = subprocess.Popen([program], env=dict(os.environ, XDG_DATA_HOME=data), stderr=self.stderr)
        try:
            self._attach()
        except BaseException:
            self.stop()
            raise

    def errors(self):
        with open(self.stderr_path) as f:
            return f.read()

    def sums(self):
        columns = [int(self.cell(0, c)) for c in range(1, COLUMNS + 1)]
        rows = [int(self.cell(r, 0)) for r in range(1, SHORT_ROWS + 1)]
        return [r + c for r in rows for c in columns]

    def play_short_sheet(self, last_enter=True):
        """Starts a drill and types every answer of the short sheet; with last_enter False the
        last Enter is left to the caller."""
        self.start_drill()
        keys = [key for s in self.sums() for key in [*str(s), "Return"]]
        self.key(*(keys if last_enter else keys[:-1]))

    def wait_for_the_end_of_the_sheet(self):
        wait_for(lambda: has_state(self.table.getAccessibleAt(1, 1), pyatspi.STATE_SELECTED)
                 and self.cell(SHORT_ROWS, COLUMNS) != "", "the sheet answered to its last cell")
        # The clock stops at the last answer: once it reads the same for 1.2 s, it is stopped.
        wait_for(lambda: self._steady_seconds(), "the clock to stop")
        return int(self.seconds.name or "0")

    def _steady_seconds(self):
        count = self.seconds.name
        time.sleep(1.2)
        return self.seconds.name == count

    def exit(self):
        self.click(self.find("push button", "Exit"))
        status = self.exit_status()
        check(status == 0, f"the program ended with status {status}")


def query(database, sql):
    """Rows of a query, through the sqlite3 client."""
    out = subprocess.run(["sqlite3", "-json", "-bail", database, sql], check=True, capture_output=True, text=True,
                         timeout=PATIENCE).stdout
    return json.loads(out) if out.strip() else []


def drills(database):
    return query(database, "SELECT id, done, seconds, cells_right, rows, "
                           "(SELECT count(ms) FROM answer WHERE drill = drill.id) AS answered, "
                           "(SELECT sum(ms) FROM answer WHERE drill = drill.id) AS ms FROM drill ORDER BY id")


def check_done_drill(drill, seconds_shown):
    check(drill["done"] == 1 and drill["rows"] == 3 and drill["cells_right"] == 30 and drill["answered"] == 30,
          f"the drill is not a done short sheet of 30 answers: {drill}")
    check(drill["seconds"] == seconds_shown, f"the drill says {drill['seconds']} s, the window showed {seconds_shown}")
    check(abs(drill["ms"] - seconds_shown * 1000) <= 1000,
          f"the answer times sum to {drill['ms']} ms, the window showed {seconds_shown} s")


def sheets_are_recorded(program, folder):
    data = os.path.join(folder, "data")
    numora = Recorded(program, data)
    try:
        numora.play_short_sheet()
        first = numora.wait_for_the_end_of_the_sheet()
        rows = wait_for(lambda: os.path.exists(numora.database) and drills(numora.database), "the first drill written")
        check(len(rows) == 1, f"one sheet made {len(rows)} drills")
        check_done_drill(rows[0], first)
        numora.click(numora.find("push button", "Start"))
        wait_for(lambda: numora.cell(1, 1) == "", "the new sheet")
        numora.play_short_sheet()
        second = numora.wait_for_the_end_of_the_sheet()
        rows = wait_for(lambda: len(drills(numora.database)) == 2 and drills(numora.database), "the second drill")
        check_done_drill(rows[1], second)
        numora.exit()
        check(numora.errors() == "", f"the program printed {numora.errors()!r}")
    finally:
        numora.stop()


def killed_after_the_last_answer(program, folder):
    data = os.path.join(folder, "data")
    numora = Recorded(program, data)
    try:
        numora.play_short_sheet(last_enter=False)
        wait_for(lambda: numora.cell(SHORT_ROWS, COLUMNS) != "", "the last answer typed")
        numora.key("Return")
        time.sleep(0.2)  # the kill comes 0.2 s after the last answer, whatever the program did
        numora.process.send_signal(signal.SIGKILL)
        numora.process.wait(timeout=PATIENCE)
    finally:
        numora.stop()
    check(query(data + "/numora/numora.sqlite", "PRAGMA integrity_check") == [{"integrity_check": "ok"}],
          "the database is not intact")
    rows = drills(numora.database)
    check(len(rows) == 1 and rows[0]["done"] == 1 and rows[0]["answered"] == 30, f"the record holds {rows}")


def two_windows_at_once(program, folder):
    data = os.path.join(folder, "data")
    first = Recorded(program, data)
    try:
        # The second window is found by its process; the first one stays open meanwhile.
        first_id = first.window_id
        second = Recorded.__new__(Recorded)
        second.data, second.database = data, first.database
        second.stderr_path = first.stderr_path + "-2"
        second.stderr = open(second.stderr_path, "w+")
        second.process = subprocess.Popen([program], env=dict(os.environ, XDG_DATA_HOME=data), stderr=second.stderr)
        try:
            ids = wait_for(lambda: [int(i) for i in run("xdotool", "search", "--onlyvisible", "--name", "^Numora$").split()
                                    if int(i) != first_id], "the second window")
            second.window_id = ids[0]
            focus(second.window_id)
            second.frame = wait_for(second._frame, "the second window in the accessible tree")
            second.objects = list(descendants(second.frame))
            second.table = second.find("table").queryTable()
            second.entry = second.find("text")
            second.sign = second.find("alert")
            second.seconds = second.find("status bar", "100")
            # Each window plays one sheet while the other stays open with its record.
            second.play_short_sheet()
            second.wait_for_the_end_of_the_sheet()
            focus(first_id)
            first.play_short_sheet()
            first.wait_for_the_end_of_the_sheet()
            wait_for(lambda: len(drills(first.database)) == 2, lambda: f"two drills (there are {drills(first.database)})")
            # The windows lie one over the other: each is closed by its close box.
            for numora in (second, first):
                close_window(numora.window_id)
                check(numora.exit_status() == 0, "a window did not end with status 0")
            check(first.errors() == "" and second.errors() == "",
                  f"the windows printed {first.errors()!r} and {second.errors()!r}")
            check(all(d["done"] == 1 for d in drills(first.database)), "a drill is not done")
        finally:
            second.stop()
    finally:
        first.stop()


def focus(window_id):
    """Gives a window the keyboard focus, as a click on it would (no window manager runs)."""
    run("xdotool", "windowfocus", "--sync", str(window_id))
    wait_for(lambda: run("xdotool", "getwindowfocus").strip() == str(window_id), f"the focus on window {window_id}")


def mount(*arguments):
    subprocess.run(["mount", *arguments], check=True, timeout=PATIENCE)


def a_first_drill(program, data):
    """Makes a valid record in `data` with one drill: Start, one answer, Exit."""
    numora = Recorded(program, data)
    try:
        numora.start_drill()
        numora.key(*str(numora.sums()[0]), "Return")
        wait_for(lambda: numora.cell(1, 1) != "", "the first answer")
        numora.exit()
    finally:
        numora.stop()
    check(len(drills(numora.database)) == 1, "the first drill was not recorded")


def unusable_record(program, folder, prepare):
    """The record cannot be kept: the drill plays on as ever, one line on stderr, the file as it was."""
    data = os.path.join(folder, "data")
    mounts = prepare(program, data)
    try:
        database = os.path.join(data, "numora", "numora.sqlite")
        with open(database, "rb") as f:
            before = f.read()
        numora = Recorded(program, data)
        try:
            numora.play_short_sheet()
            numora.wait_for_the_end_of_the_sheet()
            check(numora.cell(SHORT_ROWS, COLUMNS) == str(numora.sums()[-1]), "the sheet did not play to its end")
            # Another drill, begun and left, is kept in memory all the same.
            numora.click(numora.find("push button", "Start"))
            wait_for(lambda: numora.cell(1, 1) == "", "the new sheet")
            numora.exit()
            lines = numora.errors().splitlines()
            check(len(lines) == 1 and lines[0].startswith(TROUBLE), f"the program printed {lines}")
            print(f"the program said: {lines[0]}")
        finally:
            numora.stop()
        with open(database, "rb") as f:
            check(f.read() == before, "the file was changed")
    finally:
        for point in reversed(mounts):
            subprocess.run(["umount", "-l", point], timeout=PATIENCE)


def garbage(program, data):
    os.makedirs(os.path.join(data, "numora"))
    with open(os.path.join(data, "numora", "numora.sqlite"), "wb") as f:
        f.write(b"These are not the drills you are looking for.\n" * 300)
    return []


def read_only_folder(program, data):
    a_first_drill(program, data)
    folder = os.path.join(data, "numora")
    mount("--bind", folder, folder)
    mount("-o", "remount,bind,ro", folder)
    return [folder]


def full_disk(program, data):
    folder = os.path.join(data, "numora")
    os.makedirs(folder)
    mount("-t", "tmpfs", "-o", "size=2m", "tmpfs", folder)
    a_first_drill(program, data)
    # Fill what is left, to the last byte.
    filler = os.open(os.path.join(folder, "filler"), os.O_WRONLY | os.O_CREAT)
    try:
        for size in (65536, 4096, 1):
            try:
                while os.write(filler, b"\0" * size) == size:
                    pass
            except OSError:
                pass
    finally:
        os.close(filler)
    return [folder]


CASES = {
    "sheets_are_recorded": sheets_are_recorded,
    "killed_after_the_last_answer": killed_after_the_last_answer,
    "two_windows_at_once": two_windows_at_once,
    "garbage_file": lambda p, f: unusable_record(p, f, garbage),
    "read_only_folder": lambda p, f: unusable_record(p, f, read_only_folder),
    "full_disk": lambda p, f: unusable_record(p, f, full_disk),
}


def run_case(program, case):
    folder = tempfile.mkdtemp(prefix="numora-record-")
    try:
        CASES[case](program, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    program, case = arguments(CASES)
    return verdict(lambda: run_case(program, case), case, failures=(*FAILURES, OSError))


if __name__ == "__main__":
    sys.exit(main())
