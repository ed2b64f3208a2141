#!/usr/bin/python3
"""The program under a limit of its address space (ulimit -v): a clear end, never a lost drill.

    memory_test.py PROGRAM CASE

Runs on the private display and AT-SPI bus that `xvfb_run.py --a11y` provides.

    paste_refused       a 100 MB paste where the limit leaves no room for it: one line says the
                        paste was refused, and the drill plays on (a digit lands, Exit ends with 0);
    ten_megabytes       a 10 MB paste under 400 MiB: it arrives whole and is judged right, with
                        nothing printed;
    no_room_to_start    limits from too tight for the program to start to just enough: one
                        line that names memory and status 1, or a window drawn; no signal, no
                        hang, no black window.
"""

import os
import resource
import subprocess
import sys
import tempfile
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from clipboard_test import x11  # noqa: E402
from drill_test import PATIENCE, Numora, check, has_state, wait_for  # noqa: E402
from verdict import arguments, verdict  # noqa: E402
import xraw  # noqa: E402

MIB = 1024 * 1024


def limited(kib):
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (kib * 1024, kib * 1024))
    return limit


class Limited(Numora):
    def __init__(self, program, kib):
        self.errors = tempfile.TemporaryFile()
        super().__init__(program, stderr=self.errors, preexec_fn=limited(kib))

    def printed(self):
        self.errors.seek(0)
        return self.errors.read().decode(errors="replace")


def clipboard_owner():
    display = xraw._open()
    try:
        return x11.XGetSelectionOwner(display, x11.XInternAtom(display, b"CLIPBOARD", 0))
    finally:
        x11.XCloseDisplay(display)


def serve(text):
    """xclip serving `text` on the clipboard, once it owns it."""
    before = clipboard_owner()
    clipboard = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet"], stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    clipboard.stdin.write(text)
    clipboard.stdin.close()
    wait_for(lambda: clipboard_owner() not in (0, before), "xclip to own the clipboard")
    return clipboard


def paste_refused(program):
    numora = Limited(program, 200 * 1024)
    clipboard = None
    try:
        numora.start_drill()
        clipboard = serve(b"0" * (100 * MIB))
        numora.key("ctrl+v")
        wait_for(lambda: numora.printed(), "the line that refuses the paste")
        numora.key("4")
        wait_for(lambda: numora.entry_text() == "4", lambda: f"the digit, not {numora.entry_text()[:20]!r}")
        lines = numora.printed().splitlines()
        check(len(lines) == 1 and lines[0].startswith("numora: the pasted text") and "nothing was pasted" in lines[0],
              f"the program printed {lines!r}")
        print(lines[0])
        numora.click(numora.find("push button", "Exit"))
        check(numora.exit_status() == 0, "the program did not end with status 0")
    finally:
        numora.stop()
        if clipboard:
            clipboard.kill()
            clipboard.wait()


def ten_megabytes(program):
    numora = Limited(program, 400 * 1024)
    clipboard = None
    try:
        numora.start_drill()
        answer = str(int(numora.cell(0, 1)) + int(numora.cell(1, 0)))
        size = 10 * MIB
        clipboard = serve(b"0" * (size - len(answer)) + answer.encode())
        numora.key("ctrl+v")
        wait_for(lambda: numora.entry.queryText().characterCount == size,
                 lambda: f"all {size} characters in the entry box ({numora.entry.queryText().characterCount})")
        numora.key("Return")
        wait_for(lambda: has_state(numora.table.getAccessibleAt(1, 2), pyatspi.STATE_SELECTED),
                 "the right answer to move the cursor on")
        check(numora.process.poll() is None, "the program ended")
        check(numora.printed() == "", f"the program printed {numora.printed()!r}")
    finally:
        numora.stop()
        if clipboard:
            clipboard.kill()
            clipboard.wait()


def no_room_to_start(program):
    """From too little room to start to just enough: at each limit the program either ends with
    one line that names memory and status 1, or runs with its window drawn; never a hang, a
    signal, or a window that stays black."""
    screen = xraw.Screen()
    try:
        for mib in range(80, 141, 10):
            errors = tempfile.TemporaryFile()
            process = subprocess.Popen([program], stderr=errors, preexec_fn=limited(mib * 1024))
            outcome = None
            deadline = time.monotonic() + PATIENCE
            while outcome is None and time.monotonic() < deadline:
                if process.poll() is not None:
                    outcome = f"status {process.returncode}"
                    break
                ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid),
                                      "--name", "^Numora$"], capture_output=True, text=True).stdout.split()
                if ids:
                    pixels = screen.pixels(int(ids[0]), 0, 0, 510, 373)
                    if len(set(pixels[::97])) > 3:
                        outcome = "running, drawn"
                time.sleep(0.1)
            if process.poll() is None:
                process.kill()
                process.wait()
            errors.seek(0)
            lines = errors.read().decode(errors="replace").splitlines()
            print(f"{mib} MiB: {outcome}: {lines}")
            check(outcome is not None, f"under {mib} MiB the program neither ran nor ended in {PATIENCE} s")
            if outcome == "running, drawn":
                check(lines == [], f"under {mib} MiB the running program printed {lines!r}")
            else:
                check(outcome == "status 1", f"under {mib} MiB the program ended with {outcome}")
                check(len(lines) == 1 and lines[0].startswith("numora: the program ") and "memory" in lines[0],
                      f"under {mib} MiB the program printed {lines!r}")
    finally:
        screen.close()


CASES = {case.__name__: case for case in [paste_refused, ten_megabytes, no_room_to_start]}


def main():
    program, case = arguments(CASES)
    return verdict(lambda: CASES[case](program), case)


if __name__ == "__main__":
    sys.exit(main())
