#!/usr/bin/python3
"""valgrind memcheck over a scripted launch, a short drill and Exit. Fails on any leak that
comes from Numora's own code and on any memory error; what Qt, fontconfig and the X libraries
keep until the end of the process is suppressed by numora.supp, where each entry says why.

Usage: memcheck.py PROGRAM"""

import os
import re
import subprocess
import sys
import time

from session import Session
from xtest import XInput

PROGRAM = sys.argv[1]
HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    with Session() as session:
        log = os.path.join(session.tmp, "memcheck.log")
        proc = session.launch(
            "valgrind", "--tool=memcheck", "--leak-check=full", "--show-leak-kinds=definite,indirect",
            "--errors-for-leak-kinds=definite,indirect", "--error-exitcode=99",
            f"--suppressions={HERE}/numora.supp", "--gen-suppressions=all", f"--log-file={log}",
            "--num-callers=30", PROGRAM)
        window = session.window(timeout=180)
        ox, oy, _, _ = session.geometry(window)
        xin = XInput(session.display)
        time.sleep(1)
        xin.key("Return")  # the focus starts on Start
        time.sleep(2)
        for keys in ("x", "0", "12", "5"):
            xin.type(keys)
            xin.key("Return")
            time.sleep(0.5)
        xin.click(ox + 16 + 36, oy + 240 + 12)  # Exit
        try:
            status = proc.wait(120)
        except subprocess.TimeoutExpired:
            print("FAIL: the program did not end after Exit")
            return 1
        with open(log) as f:
            report = f.read()
        summary = re.findall(r"(definitely|indirectly) lost: ([\d,]+) bytes", report)
        errors = re.search(r"ERROR SUMMARY: (\d+) errors", report)
        print("memcheck:", ", ".join(f"{kind} lost {n} bytes" for kind, n in summary) or "no leaks",
              "|", errors.group(0) if errors else "no summary")
        if status != 0 or (errors and errors.group(1) != "0"):
            print(report[-20000:])
            print(f"FAIL: status {status}")
            return 1
        return 0


if __name__ == "__main__":
    sys.exit(main())
