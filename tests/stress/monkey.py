#!/usr/bin/python3
"""The monkey test: thousands of random real X input events against the real window (keys of
every kind, clicks anywhere in it, pastes of random text from the clipboard), bounded in time.
Afterwards the program must still be running, must have printed nothing, and must still play
correctly: Start, then one right answer moves the cursor on.

Exit may be pressed by the keyboard (Tab onto it, then Enter or Space); the program then must
have ended with status 0, and it is started again. Clicks never aim at Exit itself.

Usage: monkey.py PROGRAM [EVENTS] [SEED]"""

import random
import subprocess
import sys
import time

from session import Session
from xtest import XInput

PROGRAM = sys.argv[1]
EVENTS = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
SEED = int(sys.argv[3]) if len(sys.argv) > 3 else 20261218
TIME_LIMIT = 300  # seconds

CLIENT_W, CLIENT_H = 510, 373
EXIT_RECT = (16 - 4, 240 - 4, 16 + 73 + 4, 240 + 25 + 4)  # the Exit button, with a margin
START_AT = (16 + 36, 144 + 12)

PLAIN_KEYS = (
    [str(d) for d in range(10)] + [f"KP_{d}" for d in range(10)]
    + list("abcdefghijklmnopqrstuvwxyz") + list("ABCXYZ")
    + ["Return", "KP_Enter", "BackSpace", "Delete", "Tab", "ISO_Left_Tab", "space", "Escape",
       "Left", "Right", "Up", "Down", "Home", "End", "Page_Up", "Page_Down", "Insert",
       "plus", "minus", "period", "slash", "comma", "colon", "semicolon", "exclam", "at",
       "numbersign", "dollar", "percent", "asciicircum", "ampersand", "asterisk", "parenleft",
       "KP_Add", "KP_Subtract", "KP_Decimal", "KP_Multiply", "KP_Divide", "equal", "less",
       "quotedbl", "apostrophe", "grave", "asciitilde", "bar", "backslash", "braceleft",
       "F1", "F2", "F3", "F5", "F6", "F11", "F12", "Menu", "Shift_L", "Control_L", "Alt_L",
       "dead_acute", "Multi_key"])
CHORDS = [("v", ["Control_L"]), ("c", ["Control_L"]), ("x", ["Control_L"]), ("a", ["Control_L"]),
          ("z", ["Control_L"]), ("y", ["Control_L"]), ("Insert", ["Shift_L"]),
          ("Delete", ["Shift_L"]), ("Left", ["Shift_L"]), ("Home", ["Shift_L"]),
          ("1", ["Alt_L"]), ("s", ["Alt_L"]), ("Return", ["Control_L"]), ("Tab", ["Control_L"])]


def random_text(rng):
    kind = rng.randrange(8)
    if kind == 0:
        return str(rng.randrange(1, 19))
    if kind == 1:
        return "0" * rng.randrange(1, 5000) + str(rng.randrange(1, 19))
    if kind == 2:
        return "".join(rng.choice("0123456789 +-.,eE&H\t") for _ in range(rng.randrange(1, 30)))
    if kind == 3:
        return "".join(chr(rng.randrange(0x20, 0x3000)) for _ in range(rng.randrange(1, 20)))
    if kind == 4:
        return "9" * rng.randrange(100, 200000)
    if kind == 5:
        return "line one\nline two\r\n7"
    if kind == 6:
        return "\uff17\u0667\u0967"  # digits of other scripts
    return ""


def main():
    rng = random.Random(SEED)
    started = time.monotonic()
    restarts = 0
    sent = 0
    with Session(accessible=True) as session:
        xin = XInput(session.display)
        keys = [k for k in PLAIN_KEYS if xin.has_key(k)]
        proc = session.launch(PROGRAM)
        ox, oy, _, _ = session.geometry(session.window())
        last = []
        while sent < EVENTS and time.monotonic() - started < TIME_LIMIT:
            if proc.poll() is not None:
                # Only Enter or Space on a focused Exit may end it, and then with status 0. Behind
                # a long paste the program may take a key some events after it was sent, and keys
                # typed behind a paste wait for it: on a busy machine (or under a sanitizer) that
                # is seconds, so the keys of the last 10 s count as well as the last 50 events.
                now = time.monotonic()
                recent = [e for _, e in last[-50:]] + [e for t, e in last if now - t < 10]
                if proc.returncode != 0 or not any(e[0] == "key" and e[1] in ("Return", "KP_Enter", "space") for e in recent):
                    print(f"FAIL: the program ended with status {proc.returncode} after {[e for _, e in last[-3:]]}")
                    print(session.stderr())
                    return 1
                if session.stderr():
                    print("FAIL: the program printed:\n" + session.stderr())
                    return 1
                restarts += 1
                proc = session.launch(PROGRAM)
                ox, oy, _, _ = session.geometry(session.window())
            roll = rng.random()
            if roll < 0.55:
                if rng.random() < 0.2:
                    name, mods = rng.choice(CHORDS)
                else:
                    name, mods = rng.choice(keys), []
                xin.key(name, mods)
                event = ("key", name, tuple(mods))
            elif roll < 0.85:
                while True:
                    x, y = rng.randrange(CLIENT_W), rng.randrange(CLIENT_H)
                    if not (EXIT_RECT[0] <= x <= EXIT_RECT[2] and EXIT_RECT[1] <= y <= EXIT_RECT[3]):
                        break
                button = rng.choice([1, 1, 1, 1, 2, 3])
                xin.click(ox + x, oy + y, button)
                event = ("click", x, y, button)
            elif roll < 0.95:
                text = random_text(rng)
                subprocess.run(["xclip", "-selection", rng.choice(["clipboard", "primary"]), "-i"],
                               input=text.encode(), env=session.env, check=True,
                               stderr=subprocess.DEVNULL)
                xin.key("v", ["Control_L"])
                event = ("paste", len(text))
            else:
                time.sleep(rng.random() * 0.05)
                event = ("wait",)
            last = (last + [(time.monotonic(), event)])[-2000:]
            sent += 1
            if sent % 50 == 0:
                xin.sync()
                time.sleep(0.005)  # let the program drain its queue now and then
        elapsed = time.monotonic() - started
        time.sleep(0.5)
        if proc.poll() is not None:
            print(f"FAIL: the program is not running at the end (status {proc.returncode})")
            return 1
        if session.stderr():
            print("FAIL: the program printed:\n" + session.stderr())
            return 1

        # Still plays correctly: close any menu, Start, one right answer.
        import sheet_reader
        xin.key("Escape")
        xin.click(ox + START_AT[0], oy + START_AT[1])
        sheet = sheet_reader.Sheet(sheet_reader.application())
        if not sheet_reader.wait_for(lambda: sheet.current() == (1, 1)):
            print(f"FAIL: after Start the current cell is {sheet.current()}")
            return 1
        xin.key("a", ["Control_L"])  # the entry box may hold pasted text: replace it
        xin.type(str(sheet.expected(1, 1)))
        xin.key("Return")
        if not sheet_reader.wait_for(lambda: sheet.current() == (1, 2)):
            print(f"FAIL: a right answer left the current cell at {sheet.current()}")
            return 1
        print(f"monkey: {sent} events in {elapsed:.0f} s, {restarts} restarts after Exit, "
              "program alive and playing")
        return 0


if __name__ == "__main__":
    sys.exit(main())
