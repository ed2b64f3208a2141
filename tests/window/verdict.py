"""How a window test script takes its arguments and tells how it went.

A script runs as `SCRIPT PROGRAM CASE` (or `SCRIPT PROGRAM`, where it is one case): other
arguments print a usage line and end it with status 2 (`arguments`). `verdict` runs the case and
prints "PASS: CASE" and returns status 0, or prints "FAIL: CASE: what failed" on standard error
and returns status 1 (without "CASE: " where the script is one case); a failure of another kind
than the script expects ends it with Python's own trace.
"""

import subprocess
import sys

FAILURES = (AssertionError, subprocess.SubprocessError)


def arguments(cases=None, unlisted=()):
    """The program and the case that the command line names: one of `cases`, or of `unlisted`,
    cases that the usage line does not show; the program alone where `cases` is None."""
    if cases is None:
        if len(sys.argv) != 2:
            print(f"usage: {sys.argv[0]} PROGRAM", file=sys.stderr)
            sys.exit(2)
        return sys.argv[1]
    if len(sys.argv) != 3 or sys.argv[2] not in [*cases, *unlisted]:
        print(f"usage: {sys.argv[0]} PROGRAM {{{','.join(cases)}}}", file=sys.stderr)
        sys.exit(2)
    return sys.argv[1], sys.argv[2]


def verdict(run, case=None, failures=FAILURES, told=str):
    """Runs `run()`: the status of the script, with its line printed. A failure is one of
    `failures`, told as `told(failure)` says."""
    try:
        run()
    except failures as failure:
        print(f"FAIL: {f'{case}: ' if case else ''}{told(failure)}", file=sys.stderr)
        return 1
    print(f"PASS: {case}" if case else "PASS")
    return 0
