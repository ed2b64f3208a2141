#!/usr/bin/python3
"""The seed of the digits belongs to the test build alone.

    seeded_test.py NUMORA NUMORA_SEEDED

The shipped program holds no trace of NUMORA_SEED (so it cannot read it), while the test build
does; and the test build takes only a decimal number of at most 64 bits, ending with status 2
and one line for anything else. Runs under xvfb_run.py (the check comes after the display is
open).
"""

import os
import subprocess
import sys

SHIPPED, SEEDED = sys.argv[1], sys.argv[2]
NAME = b"NUMORA_SEED"


def main():
    problems = []
    for program, holds in ((SHIPPED, False), (SEEDED, True)):
        with open(program, "rb") as f:
            found = NAME in f.read()
        if found != holds:
            problems.append(f"{program} {'holds no' if holds else 'holds'} {NAME.decode()}")
    for value in ["", "abc", "12a", " 12", "+1", "-1", "1.5", "18446744073709551616", "0" * 21]:
        run = subprocess.run([SEEDED], env=dict(os.environ, NUMORA_SEED=value), stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=30)
        want = f'numora: NUMORA_SEED must be a decimal number of at most 64 bits, not "{value}"\n'
        if run.returncode != 2 or run.stderr != want:
            problems.append(f"NUMORA_SEED={value!r}: status {run.returncode}, printed {run.stderr!r}")
    # The largest seed is taken: the window opens (and is closed again).
    process = subprocess.Popen([SEEDED], env=dict(os.environ, NUMORA_SEED="18446744073709551615"),
                               stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    shown = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Numora$"],
                           capture_output=True, timeout=30).returncode == 0
    process.terminate()
    _, printed = process.communicate(timeout=10)
    if not shown or printed:
        problems.append(f"the largest seed: window shown {shown}, printed {printed!r}")
    for problem in problems:
        print(f"FAIL: {problem}")
    print("PASS" if not problems else f"{len(problems)} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
