#!/usr/bin/python3
"""valgrind memcheck over a scripted launch, a short drill and Exit, judging Numora and nothing
else:

- the program runs on a private X display and a private D-Bus session bus (session.py), so no
  library autolaunches a bus of its own; valgrind stays silent in forked children;
- a leak (definitely or indirectly lost) counts when a frame of Numora's own code, the program
  under test, is on the stack that allocated it; leaks wholly inside the libraries below it (Qt's
  threads, glib, fontconfig) are listed but do not count;
- nor does a block that Qt's D-Bus machinery allocated (its accessibility bridge, the session
  bus connection and its D-Bus thread, a pending call), even when Numora's code started that
  machinery (the first QAccessible::isActive() builds the bridge): Qt owns those blocks, hands
  them between its threads, and may be exiting with a call still in flight on a busy machine.
  They are listed with their whole stack, so the judgement can be checked;
- every other error (an invalid read or write, a use of uninitialised memory, a bad free) counts
  wherever it happens; numora.supp holds the one exception and says why.

Usage: memcheck.py PROGRAM"""

import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

from session import Session
from xtest import XInput

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
from waiting import wait_for  # noqa: E402

PROGRAM = sys.argv[1]
HERE = os.path.dirname(os.path.abspath(__file__))
LEAK_KINDS = ("Leak_DefinitelyLost", "Leak_IndirectlyLost")
# The C run time's entry point is linked into the program but is not Numora's code.
START_CODE = ("_start",)


def drill(session, proc):
    """A launch, Start, four answers (a letter, two wrong, one right or wrong) and Exit. The X
    server hands the program its input in order, so each event follows the one before it
    however slowly the program runs under valgrind; only the keyboard focus is awaited."""
    window = session.window(timeout=180)
    ox, oy, _, _ = session.geometry(window)
    wait_for(lambda: session.focus() == window, "the window to take the keyboard focus", patience=180)
    xin = XInput(session.display)
    xin.key("Return")  # the focus starts on Start
    for keys in ("x", "0", "12", "5"):
        xin.type(keys)
        xin.key("Return")
    xin.click(ox + 16 + 36, oy + 240 + 12)  # Exit
    xin.sync()
    return proc.wait(300)


def frames(error):
    return error.findall("./stack/frame")


def is_numoras(frame, program):
    obj = frame.findtext("obj")
    return (obj is not None and os.path.realpath(obj) == program
            and frame.findtext("fn") not in START_CODE)


# Qt's D-Bus machinery, by its frames in Qt's own libraries: a leak allocated inside one of them
# (before any frame of Numora's code, counting from the allocation out) is Qt's.
QT_DBUS_FRAMES = re.compile(r"^(QSpiAccessibleBridge|DBusConnection|AtSpiAdaptor|QSpiApplicationAdaptor|"
                            r"QSpiDBusCache|QDBusConnectionManager|QDBusConnectionPrivate|QDBusPendingCallPrivate|"
                            r"QDBusServiceWatcher\w*|QDBusConnectionInterface)::")
QT_LIBRARIES = re.compile(r"/libQt6(Gui|DBus)\.so")


def in_qt_dbus(error, program):
    """Whether Qt's D-Bus machinery made the allocation, whoever started it."""
    for frame in frames(error):
        if is_numoras(frame, program):
            return False
        if QT_LIBRARIES.search(frame.findtext("obj") or "") and QT_DBUS_FRAMES.match(frame.findtext("fn") or ""):
            return True
    return False


def describe(error, depth=12):
    what = error.findtext("what") or error.findtext("xwhat/text") or ""
    lines = [f"  {error.findtext('kind')}: {what}"]
    for frame in frames(error)[:depth]:
        where = frame.findtext("file")
        where = f"{where}:{frame.findtext('line')}" if where else os.path.basename(frame.findtext("obj") or "?")
        lines.append(f"    {frame.findtext('fn') or '???'} ({where})")
    return "\n".join(lines)


def leaked_bytes(error):
    return int(error.findtext("xwhat/leakedbytes") or 0)


def judge(report, program):
    """(counted errors, leaks that are not Numora's) from valgrind's XML report."""
    counted, foreign = [], []
    for error in ElementTree.parse(report).getroot().iter("error"):
        kind = error.findtext("kind")
        if kind.startswith("Leak_"):
            if kind not in LEAK_KINDS:
                continue
            numoras = any(is_numoras(f, program) for f in frames(error)) and not in_qt_dbus(error, program)
            (counted if numoras else foreign).append(error)
        else:
            counted.append(error)
    return counted, foreign


def main():
    program = os.path.realpath(PROGRAM)
    with Session() as session:
        report = os.path.join(session.tmp, "memcheck.xml")
        proc = session.launch(
            "valgrind", "--tool=memcheck", "--leak-check=full", "--show-leak-kinds=definite,indirect",
            "--errors-for-leak-kinds=definite,indirect", "--child-silent-after-fork=yes",
            f"--suppressions={HERE}/numora.supp", "--num-callers=64",
            "--xml=yes", f"--xml-file={report}", program)
        try:
            status = drill(session, proc)
        except subprocess.TimeoutExpired:
            print("FAIL: the program did not end after Exit")
            return 1
        if status != 0:
            print(f"FAIL: the program ended with status {status}\n{session.stderr()}")
            return 1
        try:
            counted, foreign = judge(report, program)
        except (OSError, ElementTree.ParseError) as error:
            print(f"FAIL: no readable valgrind report ({error})\n{session.stderr()}")
            return 1

    leaks = [e for e in counted if e.findtext("kind") in LEAK_KINDS]
    print(f"memcheck: {len(counted)} errors counted, {sum(map(leaked_bytes, leaks))} bytes lost "
          f"by Numora's code; {len(foreign)} leaks of {sum(map(leaked_bytes, foreign))} bytes "
          f"inside the libraries alone")
    for error in foreign:
        print(describe(error, depth=64 if in_qt_dbus(error, program) else 6))
    if counted:
        for error in counted:
            print(describe(error, depth=30))
        print("FAIL: memory errors or leaks in Numora")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
