#!/usr/bin/python3
"""Pastes from a clipboard owner that never answers: the window must never wait for it.

    clipboard_test.py PROGRAM CASE

Runs on the private display and AT-SPI bus that `xvfb_run.py --a11y` provides. The owner is an X
client of the test's own that takes CLIPBOARD and PRIMARY and then reads nothing, so every
request for their text goes unanswered. Each case pastes one way (Ctrl+V, Shift+Insert, a
middle click, the entry box's menu) and types a digit after it: the window must answer the
accessibility bus meanwhile (its UI thread is free), the digit must land within a second and a
half, the paste must be dropped without a word, and Exit must end the program at once. The
case in_order pastes from a real owner (xclip) and checks that the keys typed right after the
paste land after the pasted text.
"""

import ctypes
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drill_test import Numora, check, run, wait_for  # noqa: E402
from verdict import arguments, verdict  # noqa: E402
import xraw  # noqa: E402

FREEZE_S = 1.5  # a digit later than this after the paste is a window held up by the owner

x11 = xraw.x11
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
x11.XGetSelectionOwner.restype = ctypes.c_ulong
x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]


class SilentOwner:
    """Owns CLIPBOARD and PRIMARY on a connection that never reads: no request is ever answered."""

    def __init__(self):
        self.display = xraw._open()
        window = x11.XCreateSimpleWindow(self.display, x11.XDefaultRootWindow(self.display), 0, 0, 1, 1, 0, 0, 0)
        for name in (b"CLIPBOARD", b"PRIMARY"):
            atom = x11.XInternAtom(self.display, name, 0)
            x11.XSetSelectionOwner(self.display, atom, window, 0)
            check(x11.XGetSelectionOwner(self.display, atom) == window, f"the test could not own {name.decode()}")

    def close(self):
        x11.XCloseDisplay(self.display)


class Program(Numora):
    """Numora with its standard error kept."""

    def __init__(self, program):
        self.errors = tempfile.TemporaryFile()
        super().__init__(program, stderr=self.errors)

    def printed(self):
        self.errors.seek(0)
        return self.errors.read().decode(errors="replace")

    def press_on_entry(self, button):
        x, y, width, height = self.entry.queryComponent().getExtents(0)
        run("xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height // 2), "click", str(button))


def answers_at_once(numora, what):
    """The window's UI thread answers the accessibility bus while the paste waits."""
    began = time.monotonic()
    numora.entry_text()
    took = time.monotonic() - began
    check(took < FREEZE_S, f"the window took {took:.1f} s to answer while {what} waited")


def digit_lands(numora, began, what):
    wait_for(lambda: numora.entry_text().endswith("4"), f"the 4 typed after {what}")
    took = time.monotonic() - began
    print(f"{what}: the digit after it shows {took * 1000:.0f} ms after the paste")
    check(took < FREEZE_S, f"the digit typed after {what} took {took:.1f} s")
    check(numora.entry_text() == "4", f"the entry box holds {numora.entry_text()!r}, not the digit alone")


def paste_then_digit(numora, what, paste):
    numora.start_drill()
    owner = SilentOwner()
    try:
        began = time.monotonic()
        paste()
        numora.key("4")
        answers_at_once(numora, what)
        digit_lands(numora, began, what)
        # Exit at once, with the paste long given up on and the owner still silent.
        numora.click(numora.find("push button", "Exit"))
        clicked = time.monotonic()
        status = numora.exit_status()
        took = time.monotonic() - clicked
        check(status == 0, f"the program ended with status {status}")
        check(took < 1.0, f"the program took {took:.1f} s to end after Exit")
        check(numora.printed() == "", f"the program printed {numora.printed()!r}")
    finally:
        owner.close()


def ctrl_v(numora):
    paste_then_digit(numora, "Ctrl+V", lambda: numora.key("ctrl+v"))


def shift_insert(numora):
    paste_then_digit(numora, "Shift+Insert", lambda: numora.key("shift+Insert"))


def middle_click(numora):
    paste_then_digit(numora, "a middle click", lambda: numora.press_on_entry(2))


def menu(numora):
    def from_menu():
        numora.press_on_entry(3)
        # The menu's Paste, chosen by the keyboard: Cut, Copy, Paste.
        numora.key("Down", "Down", "Down", "Return")

    paste_then_digit(numora, "the menu's Paste", from_menu)


def in_order(numora):
    """A real owner: the keys typed right behind the paste land after the pasted text."""
    numora.start_drill()
    clipboard = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet"], stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        try:
            clipboard.communicate(b"12", timeout=0.5)
        except subprocess.TimeoutExpired:
            pass
        wait_for(lambda: run("xclip", "-selection", "clipboard", "-o") == "12", "the clipboard to hold 12")
        run("xdotool", "key", "--delay", "0", "ctrl+v", "3", "ctrl+v", "4")
        wait_for(lambda: numora.entry_text() == "123124",
                 lambda: f"the entry box to hold 123124, not {numora.entry_text()!r}")
        check(numora.printed() == "", f"the program printed {numora.printed()!r}")
    finally:
        clipboard.terminate()
        clipboard.wait()


CASES = {case.__name__: case for case in [ctrl_v, shift_insert, middle_click, menu, in_order]}


def run_case(program, case):
    numora = Program(program)
    try:
        CASES[case](numora)
    finally:
        numora.stop()


def main():
    program, case = arguments(CASES)
    return verdict(lambda: run_case(program, case), case)


if __name__ == "__main__":
    sys.exit(main())
