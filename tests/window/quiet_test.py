#!/usr/bin/python3
"""Nothing on standard error that Numora did not mean, whatever the session lacks.

    quiet_test.py PROGRAM

Runs on the private display and AT-SPI bus that `xvfb_run.py --a11y` provides. Each case starts
the program in a session that lacks something, plays a refused key (a beep, so that the sound
library looks for its server) and ends it with Exit; it must print nothing:

    the runtime directory (XDG_RUNTIME_DIR) unset, or a directory of mode 0755 (Qt warns of
    both), or a path that is no directory (where the sound library cannot make its own).

And with only 8 files that may be open at once (ulimit -n 8), the program must end with one
line and status 1, not a library's trap.
"""

import os
import resource
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drill_test import PATIENCE, Numora, check, showing, wait_for  # noqa: E402
from verdict import arguments, verdict  # noqa: E402


def quiet_in(program, what, runtime_dir):
    saved = dict(os.environ)
    try:
        os.environ.pop("PULSE_SERVER", None)
        if runtime_dir is None:
            os.environ.pop("XDG_RUNTIME_DIR", None)
        else:
            os.environ["XDG_RUNTIME_DIR"] = runtime_dir
        errors = tempfile.TemporaryFile()
        numora = Numora(program, stderr=errors)
    finally:
        os.environ.clear()
        os.environ.update(saved)
    try:
        numora.start_drill()
        numora.key("a")
        wait_for(lambda: showing(numora.sign), "the warning sign after the refused key")
        numora.click(numora.find("push button", "Exit"))
        check(numora.exit_status() == 0, f"{what}: the program did not end with status 0")
    finally:
        numora.stop()
        # The next window's Exit is at the same place: xdotool's --sync waits for a move.
        subprocess.run(["xdotool", "mousemove", "0", "0"], check=False, timeout=PATIENCE)
    errors.seek(0)
    printed = errors.read().decode(errors="replace")
    check(printed == "", f"{what}: the program printed {printed!r}")
    print(f"{what}: nothing printed")


def few_files(program):
    def limit():
        resource.setrlimit(resource.RLIMIT_NOFILE, (8, 8))

    result = subprocess.run([program], preexec_fn=limit, capture_output=True, text=True, timeout=PATIENCE)
    lines = result.stderr.splitlines()
    print(f"ulimit -n 8: status {result.returncode}: {lines}")
    check(result.returncode == 1, f"under ulimit -n 8 the program ended with status {result.returncode}")
    check(len(lines) == 1 and lines[0].startswith("numora: the program cannot run") and "ulimit -n" in lines[0],
          f"under ulimit -n 8 the program printed {lines!r}")


def quiet(program):
    with tempfile.TemporaryDirectory() as shared:
        os.chmod(shared, 0o755)
        for what, runtime_dir in [("XDG_RUNTIME_DIR unset", None), ("XDG_RUNTIME_DIR of mode 0755", shared),
                                  ("XDG_RUNTIME_DIR no directory", "/dev/null")]:
            quiet_in(program, what, runtime_dir)
    few_files(program)


def main():
    program = arguments()
    return verdict(lambda: quiet(program))


if __name__ == "__main__":
    sys.exit(main())
