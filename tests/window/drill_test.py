#!/usr/bin/python3
"""Numora end to end through the real window: real X key events and mouse clicks (xdotool), and
what the player would see read back from the accessible tree (pyatspi).

    drill_test.py PROGRAM CASE

Runs on the private display and AT-SPI bus that `xvfb_run.py --a11y` provides. PROGRAM is the test
build, numora-seeded, started with NUMORA_SEED fixed so that every run draws the same digits; the
sums to type are computed from the header cells as the accessible table shows them. The case
command_line_is_ignored runs the shipped program, numora, with options of Qt's on its command line.
"""

import ctypes
import ctypes.util
import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

from a11y import numora_frame
from verdict import arguments, verdict
from waiting import PATIENCE, wait_for

SEED = "20240601"
SHORT_ROWS = 3
COLUMNS = 10


def run(*command, timeout=PATIENCE):
    return subprocess.run(command, check=True, capture_output=True, text=True, timeout=timeout).stdout


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def has_state(accessible, state):
    return accessible.getState().contains(state)


def descendants(accessible):
    """The accessible objects under `accessible`, but not the cells of a table."""
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        if child.getRoleName() != "table":
            yield from descendants(child)


def close_window(window_id):
    """Asks the window to close as a window manager's close box does: WM_DELETE_WINDOW."""

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                    ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                    ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    display = x11.XOpenDisplay(None)
    check(display, "cannot open the X display")
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window_id
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    x11.XSendEvent(display, window_id, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


class Numora:
    """The program, launched and found: its X window and its accessible objects."""

    def __init__(self, program, *arguments, **options):
        """`options` go to subprocess.Popen (stderr, preexec_fn)."""
        self.process = subprocess.Popen([program, *arguments], env=dict(os.environ, NUMORA_SEED=SEED), **options)
        try:
            self._attach()
        except BaseException:
            self.stop()
            raise

    def _attach(self):
        self.window_id = int(run("xdotool", "search", "--sync", "--onlyvisible", "--name", "^Numora$").split()[0])
        # Keys go where the X focus is: wait until the window has taken it.
        wait_for(lambda: run("xdotool", "getwindowfocus").strip() == str(self.window_id),
                 "the window to take the keyboard focus")
        self.frame = wait_for(self._frame, "the window in the accessible tree")
        self.objects = list(descendants(self.frame))
        self.table = self.find("table").queryTable()
        self.entry = self.find("text")
        self.sign = self.find("alert")
        self.seconds = self.find("status bar", "100")

    def _frame(self):
        return numora_frame(self.process.pid)

    def find(self, role, name=None):
        for accessible in self.objects:
            if accessible.getRoleName() == role and (name is None or accessible.name == name):
                return accessible
        raise AssertionError(f"no {role} {name!r} in the accessible tree")

    def cell(self, row, col):
        return self.table.getAccessibleAt(row, col).name

    def entry_text(self):
        return self.entry.queryText().getText(0, -1)

    def click(self, accessible):
        x, y, width, height = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        run("xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height // 2), "click", "1")

    def type(self, text):
        run("xdotool", "type", "--delay", "15", text, timeout=60)

    def key(self, *names):
        run("xdotool", "key", "--delay", "15", *names, timeout=60)

    def start_drill(self):
        self.key("Return")  # the focus starts on Start
        # Every column header becomes one digit (the tenth reads "10" until then).
        wait_for(lambda: all(self.cell(0, c) in "123456789" and len(self.cell(0, c)) == 1
                             for c in range(1, COLUMNS + 1)), "the digits of a new drill")
        wait_for(lambda: has_state(self.entry, pyatspi.STATE_FOCUSED), "the entry box to have the focus")

    def exit_status(self):
        try:
            return self.process.wait(timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=PATIENCE)


class Heard:
    """The AT-SPI events of some kinds, as a screen reader registered for them receives them."""

    def __init__(self, *kinds):
        self.events = []
        self.kinds = kinds
        for kind in kinds:
            pyatspi.Registry.registerEventListener(self.events.append, kind)

    def pump(self, seconds=0.3):
        deadline = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while time.monotonic() < deadline:
            while context.iteration(False):
                pass
            time.sleep(0.02)

    def pump_until(self, condition, what):
        """Takes in events until condition(events) holds, then a little longer for any that
        follow it (which the caller may count)."""
        def arrived():
            self.pump(0.05)
            return condition(self.events)
        wait_for(arrived, lambda: f"{what}; heard {[e.type for e in self.events]}")
        self.pump()

    def close(self):
        for kind in self.kinds:
            pyatspi.Registry.deregisterEventListener(self.events.append, kind)


def accessible_tree(numora):
    for role, name in [("push button", "Start"), ("push button", "Stop"), ("push button", "Exit"),
                       ("panel", "Option"), ("radio button", "Short"), ("radio button", "Middle"),
                       ("radio button", "Long"), ("label", "Pass"), ("label", "sec"),
                       ("label", "Ans."), ("label", "Ver1.0"), ("text", "Ans.")]:
        check(showing(numora.find(role, name)), f"{role} {name!r} is not showing")
    check(has_state(numora.find("radio button", "Short"), pyatspi.STATE_CHECKED), "Short is not selected")
    check(not showing(numora.seconds), "the hidden seconds display is showing")
    check(not showing(numora.sign), "the hidden warning sign is showing")

    # The sheet: a header row over ten columns and a header column beside three rows.
    check((numora.table.nRows, numora.table.nColumns) == (4, 11),
          f"the table is {numora.table.nRows} x {numora.table.nColumns}")
    want = [[""] + [str(c) for c in range(1, 11)]] + [[str(r)] + [""] * 10 for r in range(1, 4)]
    got = [[numora.cell(r, c) for c in range(11)] for r in range(4)]
    check(got == want, f"the cells read {got}")
    selected = [(r, c) for r in range(4) for c in range(11)
                if has_state(numora.table.getAccessibleAt(r, c), pyatspi.STATE_SELECTED)]
    check(selected == [(1, 1)], f"the selected cells are {selected}")

    # A named table whose headers are the header cells; cells with text and a task.
    table = numora.find("table")
    check(table.name == "Sheet", f"the table is named {table.name!r}")
    columns = [numora.table.getColumnHeader(c) for c in range(1, 11)]
    check([h.name if h else None for h in columns] == [str(c) for c in range(1, 11)],
          f"the column headers read {[h.name if h else None for h in columns]}")
    check(all(h.getRoleName() == "table column header" for h in columns), "a column header has another role")
    rows = [numora.table.getRowHeader(r) for r in range(1, 4)]
    check([h.name if h else None for h in rows] == ["1", "2", "3"], "the row headers are not the numbered cells")
    cell = numora.table.getAccessibleAt(2, 3)
    check(cell.queryText().getText(0, -1) == "" and numora.table.getAccessibleAt(0, 3).queryText().getText(0, -1) == "3",
          "the cells' text is not their own")
    # A cell reads as a table's: named by what it shows, with its headers, and no sentence of its
    # own; the entry box is described by the current cell's place and task, the seconds display
    # is the window's status bar.
    check(cell.description == "", f"cell (2, 3) is described {cell.description!r}")
    entry = numora.find("text", "Ans.")
    check(entry.description == "row 1, column 1: 1 plus 1", f"the entry box is described {entry.description!r}")
    check(numora.find("status bar").name == "100", "the seconds display is not the status bar")

    heard = Heard("object:children-changed", "object:active-descendant-changed")
    try:
        numora.click(numora.find("radio button", "Long"))
        wait_for(lambda: numora.table.nRows == 11, "the long sheet's eleven rows")
        heard.pump_until(lambda events: any(e.type.startswith("object:children-changed:add") for e in events),
                         "children-changed:add for the new rows")
        # One change of the children, naming the first new cell: row 4, column 0, index 44.
        added = [(e.detail1, e.any_data.name) for e in heard.events
                 if e.type.startswith("object:children-changed:add") and e.source.getRoleName() == "table"]
        check(added == [(44, "4")], f"the seven new rows raised children-changed:add {added}")
        before = len(heard.events)
        numora.click(numora.table.getAccessibleAt(5, 4))
        wait_for(lambda: has_state(numora.table.getAccessibleAt(5, 4), pyatspi.STATE_SELECTED), "the clicked cell")
        heard.pump_until(lambda events: any(e.type.startswith("object:active-descendant-changed")
                                            for e in events[before:]),
                         "active-descendant-changed for the clicked cell")
        moved = [e for e in heard.events if e.type.startswith("object:active-descendant-changed")]
        check(moved and moved[-1].any_data and moved[-1].any_data.name == "" and
              numora.find("table").description.startswith("row 5, column 4"),
              f"the click raised no active-descendant-changed for cell (5, 4): {moved}")
    finally:
        heard.close()
    check([numora.cell(r, 0) for r in range(11)] == [""] + [str(r) for r in range(1, 11)],
          "the long sheet's rows are not numbered")
    check(has_state(numora.find("radio button", "Long"), pyatspi.STATE_CHECKED), "Long is not selected")


def enter_at_launch_starts_a_drill(numora):
    check(has_state(numora.find("push button", "Start"), pyatspi.STATE_FOCUSED), "Start has no focus at launch")
    numora.start_drill()
    wait_for(lambda: showing(numora.seconds), "the seconds display to show")
    check(all(len(numora.cell(r, 0)) == 1 and numora.cell(r, 0) in "123456789"
              for r in range(1, SHORT_ROWS + 1)), "the row headers hold no digits")


def short_sheet_typed_to_the_end(numora):
    numora.start_drill()
    columns = [int(numora.cell(0, c)) for c in range(1, COLUMNS + 1)]
    rows = [int(numora.cell(r, 0)) for r in range(1, SHORT_ROWS + 1)]
    sums = [[r + c for c in columns] for r in rows]
    # Each answer digit by digit (the keys' names are the digits), then Enter.
    numora.key(*[key for row in sums for s in row for key in [*str(s), "Return"]])

    want = [[str(s) for s in row] for row in sums]
    read = lambda: [[numora.cell(r, c) for c in range(1, COLUMNS + 1)] for r in range(1, SHORT_ROWS + 1)]
    wait_for(lambda: read() == want, lambda: f"the sheet to read {want} (it reads {read()})")
    # After the last answer the cursor is back on the first cell, whose text the entry box shows.
    check(has_state(numora.table.getAccessibleAt(1, 1), pyatspi.STATE_SELECTED), "the first cell is not current")
    wait_for(lambda: numora.entry_text() == want[0][0], "the entry box to show the first cell")
    check(not showing(numora.sign), "the warning sign shows after right answers")
    # The clock has stopped: its count stays.
    count = numora.seconds.name
    time.sleep(1.3)
    check(numora.seconds.name == count, f"the clock went on from {count} to {numora.seconds.name}")


def refused_letter_shows_the_sign(numora):
    numora.start_drill()
    numora.type("a")
    wait_for(lambda: showing(numora.sign), "the warning sign")
    check(numora.sign.name == "Digits only", f"the sign is named {numora.sign.name!r}")
    check(numora.entry_text() == "", f"the refused letter reached the entry box: {numora.entry_text()!r}")
    check(numora.cell(1, 1) == "", "the refused letter reached the cell")


def wrong_answer_empties_cell_and_entry(numora):
    numora.start_drill()
    numora.type("99")  # no two digits add up to 99
    wait_for(lambda: numora.cell(1, 1) == "99" and numora.entry_text() == "99", "the entry mirrored in the cell")
    numora.key("Return")
    wait_for(lambda: numora.cell(1, 1) == "" and numora.entry_text() == "", "the cell and the entry box emptied")
    wait_for(lambda: showing(numora.sign), "the warning sign")
    check(numora.sign.name == "Wrong answer", f"the sign is named {numora.sign.name!r}")
    check(has_state(numora.table.getAccessibleAt(1, 1), pyatspi.STATE_SELECTED), "the cursor moved on")


def paste(numora, text):
    """Puts the text into the clipboard with xclip (which serves it until it is ended) and pastes it
    with Ctrl+V; returns the xclip process, to be ended by the caller."""
    clipboard = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet"], stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        clipboard.communicate(text.encode(), timeout=0.5)
    except subprocess.TimeoutExpired:
        pass  # xclip keeps serving the clipboard until it is ended
    wait_for(lambda: run("xclip", "-selection", "clipboard", "-o") == text, "the clipboard to hold the text")
    numora.key("ctrl+v")
    return clipboard


def paste_is_mirrored_into_the_cell(numora):
    numora.start_drill()
    clipboard = paste(numora, "42")
    try:
        wait_for(lambda: numora.cell(1, 1) == "42" and numora.entry_text() == "42", "the pasted text in the cell")
    finally:
        clipboard.terminate()
        clipboard.wait()


def long_paste_is_judged_whole(numora):
    # 32,767 zeros, the most that a Qt entry box takes by default, and the right sum after them:
    # the whole text must arrive, and be judged right. A screen reader is told the start of it in
    # the text-inserted event, and reads all of it through the text interface.
    numora.start_drill()
    text = "0" * 32767 + str(int(numora.cell(0, 1)) + int(numora.cell(1, 0)))
    heard = Heard("object:text-changed:insert")
    clipboard = paste(numora, text)
    try:
        wait_for(lambda: len(numora.entry_text()) == len(text),
                 lambda: f"the entry box to hold all {len(text)} characters (it holds {len(numora.entry_text())})")
        check(numora.entry_text() == text and numora.cell(1, 1) == text, "the pasted text is not the one copied")
        check(numora.entry.queryText().getText(32760, -1) == text[32760:], "the end of the text reads otherwise")
        heard.pump_until(lambda events: any(e.source.getRoleName() == "text" for e in events), "the inserted text's event")
        told = [e.any_data for e in heard.events if e.source.getRoleName() == "text"]
        check(told == [text[:4096]], f"the event told {[len(t) for t in told]} characters, not the first 4096")
        numora.key("Return")
        wait_for(lambda: has_state(numora.table.getAccessibleAt(1, 2), pyatspi.STATE_SELECTED),
                 "the right answer to move the cursor on")
        check(numora.cell(1, 1) == text, "the answered cell does not keep the pasted text")
        check(not showing(numora.sign), "the warning sign shows after the right answer")
    finally:
        heard.close()
        clipboard.terminate()
        clipboard.wait()


def entry_box_is_an_editable_text(numora):
    """The entry box as a screen reader reads it: an editable text named by its label, whose caret,
    selection and changes it hears as they happen, and whose selection becomes X11's primary one."""
    numora.start_drill()
    entry = numora.find("text", "Ans.")
    check(has_state(entry, pyatspi.STATE_EDITABLE), "the entry box is not editable")
    text = entry.queryText()
    heard = Heard("object:text-changed:insert", "object:text-changed:delete", "object:text-caret-moved")
    try:
        numora.type("12")
        numora.key("Left")
        numora.type("3")
        wait_for(lambda: numora.entry_text() == "132", lambda: f"the entry box to hold 132, not {numora.entry_text()!r}")
        check(text.caretOffset == 2, f"the caret is at {text.caretOffset}, not after the 3")
        numora.key("shift+Home")
        wait_for(lambda: text.getNSelections() == 1 and tuple(text.getSelection(0)) == (0, 2), "13 selected")
        check(run("xclip", "-selection", "primary", "-o") == "13", "the selection is not the primary selection")
        numora.key("BackSpace")
        wait_for(lambda: numora.entry_text() == "2" and numora.cell(1, 1) == "2", "the selection deleted")
        heard.pump_until(lambda events: any(e.type.startswith("object:text-changed:delete") for e in events),
                         "text-changed:delete for the selection")
        changes = [(e.type.split(":")[2], e.detail1, e.any_data) for e in heard.events
                   if e.type.startswith("object:text-changed") and e.source.getRoleName() == "text"]
        check(changes == [("insert", 0, "1"), ("insert", 1, "2"), ("insert", 1, "3"), ("delete", 0, "13")],
              f"the entry box told {changes}")
        carets = [e.detail1 for e in heard.events
                  if e.type.startswith("object:text-caret-moved") and e.source.getRoleName() == "text"]
        check(carets[-1:] == [0] and 1 in carets, f"the caret moves told were {carets}")
    finally:
        heard.close()


# Every boundary a screen reader may ask for, AT-SPI's numbering.
BOUNDARIES = {name: getattr(pyatspi, f"TEXT_BOUNDARY_{name}") for name in
              ["CHAR", "WORD_START", "WORD_END", "SENTENCE_START", "SENTENCE_END", "LINE_START", "LINE_END"]}
FREEZE_SECONDS = 5  # a call that takes this long has hung the program


def answered(numora, what, call, *arguments):
    """The answer of one call into the program, which must come, and come at once; a refusal (the
    bridge's error for what it does not have) is an answer too, unless the program died of it."""
    began = time.monotonic()
    try:
        value = call(*arguments)
    except GLib.Error:
        value = None
        check(numora.process.poll() is None, f"{what}{arguments} ended the program: {numora.process.returncode}")
    spent = time.monotonic() - began
    check(spent < FREEZE_SECONDS, f"{what}{arguments} took {spent:.1f} s")
    return value


def sweep_text(numora, name, accessible):
    """Every text call at every offset from before the start to past the end, with every boundary;
    the segments it answers must lie within the text and hold what they say."""
    text = accessible.queryText()
    content = answered(numora, f"{name}: getText", text.getText, 0, -1)
    size = len(content)
    check(answered(numora, f"{name}: characterCount", lambda: text.characterCount) == size,
          f"{name}: the count of characters is not that of {content!r}")
    for offset in [-3, -1, *range(size + 1), size + 1, size + 5, 2 ** 31 - 1]:
        for boundary, number in BOUNDARIES.items():
            for call in ("getTextAtOffset", "getTextBeforeOffset", "getTextAfterOffset"):
                piece, start, end = answered(numora, f"{name}: {call} {boundary}", getattr(text, call), offset, number)
                check(piece == "" or (0 <= start <= end <= size and content[start:end] == piece),
                      f"{name}: {call}({offset}, {boundary}) answered {piece!r} at {start}..{end} of {content!r}")
            if 0 <= offset < size:
                piece, start, end = text.getTextAtOffset(offset, number)
                check(start <= offset < end, f"{name}: the {boundary} at {offset} is {start}..{end}")
        answered(numora, f"{name}: getCharacterAtOffset", text.getCharacterAtOffset, offset)
        answered(numora, f"{name}: getAttributeRun", text.getAttributeRun, offset, True)
        answered(numora, f"{name}: getCharacterExtents", text.getCharacterExtents, offset, pyatspi.DESKTOP_COORDS)
        answered(numora, f"{name}: getText", text.getText, offset, min(offset + 2, 2 ** 31 - 1))
        answered(numora, f"{name}: getText", text.getText, 0, offset)
    for start, end in [(0, size), (-1, 1), (size, size + 3)]:
        answered(numora, f"{name}: getRangeExtents", text.getRangeExtents, start, end, pyatspi.DESKTOP_COORDS)
    answered(numora, f"{name}: getSelection", text.getSelection, 0)
    answered(numora, f"{name}: getSelection", text.getSelection, 3)
    answered(numora, f"{name}: getOffsetAtPoint", text.getOffsetAtPoint, -10, -10, pyatspi.DESKTOP_COORDS)


def sweep_actions(numora, name, accessible):
    """The names, descriptions and keys of an object's actions, asked also past their number; an
    action that does not exist is refused."""
    try:
        action = accessible.queryAction()
    except NotImplementedError:
        return
    count = answered(numora, f"{name}: nActions", lambda: action.nActions)
    for index in [-1, *range(count), count, count + 3]:
        answered(numora, f"{name}: getName", action.getName, index)
        answered(numora, f"{name}: getDescription", action.getDescription, index)
        answered(numora, f"{name}: getKeyBinding", action.getKeyBinding, index)
    for index in (-1, count):
        answered(numora, f"{name}: doAction", action.doAction, index)


def sweep_table(numora, table):
    rows, cols = table.nRows, table.nColumns
    for row in (-1, 0, rows - 1, rows, rows + 4):
        answered(numora, "table: getRowDescription", table.getRowDescription, row)
        answered(numora, "table: getRowHeader", table.getRowHeader, row)
        answered(numora, "table: isRowSelected", table.isRowSelected, row)
        for col in (-1, 0, cols - 1, cols, cols + 4):
            answered(numora, "table: getAccessibleAt", table.getAccessibleAt, row, col)
            answered(numora, "table: getIndexAt", table.getIndexAt, row, col)
            answered(numora, "table: getRowExtentAt", table.getRowExtentAt, row, col)
            answered(numora, "table: getColumnExtentAt", table.getColumnExtentAt, row, col)
            answered(numora, "table: isSelected", table.isSelected, row, col)
    for col in (-1, 0, cols, cols + 4):
        answered(numora, "table: getColumnDescription", table.getColumnDescription, col)
        answered(numora, "table: getColumnHeader", table.getColumnHeader, col)
    for index in (-1, 0, rows * cols - 1, rows * cols, rows * cols + 7):
        answered(numora, "table: getRowAtIndex", table.getRowAtIndex, index)
        answered(numora, "table: getColumnAtIndex", table.getColumnAtIndex, index)
        answered(numora, "table: getRowColumnExtentsAtIndex", table.getRowColumnExtentsAtIndex, index)
    answered(numora, "table: getSelectedRows", table.getSelectedRows)
    answered(numora, "table: getSelectedColumns", table.getSelectedColumns)
    for row in (-1, 1, rows):
        answered(numora, "table: addRowSelection", table.addRowSelection, row)
        answered(numora, "table: removeRowSelection", table.removeRowSelection, row)
        answered(numora, "table: isColumnSelected", table.isColumnSelected, row)


def every_call_answers_at_once(numora):
    """What a screen reader may ask of any object, at every offset, boundary and index, in and out
    of range: each call answers at once, and the program still plays after it."""
    # A call gets an answer or an error after twice the time that counts as a hang.
    pyatspi.setTimeout(2 * FREEZE_SECONDS * 1000, 2 * FREEZE_SECONDS * 1000)
    numora.start_drill()
    entry = numora.find("text", "Ans.")
    sweep_text(numora, "the empty entry box", entry)
    numora.type("145")
    wait_for(lambda: numora.entry_text() == "145", "the entry box to hold 145")
    sweep_text(numora, "the entry box holding 145", entry)
    clipboard = paste(numora, "12 34. Five six.")
    try:
        wait_for(lambda: numora.entry_text().endswith("Five six."), lambda: f"the pasted words, not {numora.entry_text()!r}")
    finally:
        clipboard.terminate()
        clipboard.wait()
    sweep_text(numora, "the entry box holding words", entry)
    for row, col, what in [(0, 1, "a header cell"), (1, 1, "the cell typed into"), (2, 3, "an empty cell")]:
        sweep_text(numora, what, numora.table.getAccessibleAt(row, col))
    sweep_table(numora, numora.table)
    for accessible in numora.objects:
        sweep_actions(numora, f"{accessible.getRoleName()} {accessible.name!r}", accessible)
    # Still playing: the right answer moves the cursor on.
    numora.key("ctrl+a", "BackSpace")
    numora.type(str(int(numora.cell(0, 1)) + int(numora.cell(1, 0))))
    numora.key("Return")
    wait_for(lambda: has_state(numora.table.getAccessibleAt(1, 2), pyatspi.STATE_SELECTED),
             "the right answer to move the cursor on")


def command_line_is_ignored(program):
    """Options that Qt would take from the command line have no effect: the style sheet would paint
    the window red, -reverse would mirror it, and -qwindowgeometry would cut it to 300 pixels."""
    with tempfile.NamedTemporaryFile("w", suffix=".qss") as sheet:
        sheet.write("* { background: rgb(255, 0, 0); color: rgb(255, 0, 0); }\n")
        sheet.flush()
        numora = Numora(program, "-stylesheet", sheet.name, "-reverse", "-qwindowgeometry", "700x300+0+0")
        try:
            geometry = run("xwininfo", "-id", str(numora.window_id))
            size = [line.split(":")[1].strip() for line in geometry.splitlines()
                    if line.strip().startswith(("Width:", "Height:"))]
            check(size == ["510", "373"], f"the window is {'x'.join(size)}, not 510x373")
            window_x = numora.frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)[0]
            start_x = numora.find("push button", "Start").queryComponent().getExtents(pyatspi.DESKTOP_COORDS)[0]
            check(start_x - window_x == 16, f"Start is {start_x - window_x} px from the left edge, not 16: mirrored")
            shot = subprocess.run(["import", "-window", str(numora.window_id), "-depth", "8", "rgb:-"],
                                  check=True, capture_output=True, timeout=PATIENCE).stdout
            red = sum(1 for i in range(0, len(shot) - 2, 3) if shot[i] > 200 and shot[i + 1] < 60 and shot[i + 2] < 60)
            check(red < 100, f"{red} red pixels: the style sheet was applied")
            numora.click(numora.find("push button", "Exit"))
            check(numora.exit_status() == 0, "the program did not end with status 0")
        finally:
            numora.stop()


def exit_button_ends_with_status_0(numora):
    numora.click(numora.find("push button", "Exit"))
    status = numora.exit_status()
    check(status == 0, f"the program ended with status {status}")


def close_box_ends_with_status_0(numora):
    close_window(numora.window_id)
    status = numora.exit_status()
    check(status == 0, f"the program ended with status {status}")


CASES = {case.__name__: case for case in [
    accessible_tree, enter_at_launch_starts_a_drill, short_sheet_typed_to_the_end,
    refused_letter_shows_the_sign, wrong_answer_empties_cell_and_entry, paste_is_mirrored_into_the_cell,
    long_paste_is_judged_whole, entry_box_is_an_editable_text, every_call_answers_at_once,
    exit_button_ends_with_status_0, close_box_ends_with_status_0]}


def run_case(program, case):
    if case == "command_line_is_ignored":
        command_line_is_ignored(program)
        return
    numora = Numora(program)
    try:
        CASES[case](numora)
    finally:
        numora.stop()


def main():
    program, case = arguments(CASES, unlisted=["command_line_is_ignored"])
    return verdict(lambda: run_case(program, case), case)


if __name__ == "__main__":
    sys.exit(main())
