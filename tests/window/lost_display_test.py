#!/usr/bin/python3
"""The X display lost mid-drill: the test kills the program's X server (an Xvfb of its own) while
the clock runs, and the program must end within 1 s, with exactly one line on standard error in
Numora's words, status 1, and no signal (no abort, no core dump).

    lost_display_test.py PROGRAM

Runs under `xvfb_run.py`, for its private session bus; the display that is killed is a second
Xvfb that this test starts for the program alone.
"""

import os
import select
import signal
import subprocess
import sys
import tempfile
import time

PROGRAM = sys.argv[1]
WITHIN_S = 1.0


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        if not select.select([read_end], [], [], 15)[0]:
            raise AssertionError("Xvfb did not start")
        number += os.read(read_end, 16)
    os.close(read_end)
    return server, ":" + number.decode().strip()


def main():
    server, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display)
    problems = []
    with tempfile.TemporaryFile("w+") as stderr:
        program = subprocess.Popen([PROGRAM], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr)
        try:
            subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Numora$"], env=env,
                           check=True, capture_output=True, timeout=30)
            subprocess.run(["xdotool", "key", "Return"], env=env, check=True, timeout=10)  # a drill runs
            time.sleep(1.5)
            check_alive = program.poll()
            if check_alive is not None:
                raise AssertionError(f"the program ended before the display was lost (status {check_alive})")
            killed = time.monotonic()
            server.send_signal(signal.SIGKILL)
            server.wait()
            try:
                status = program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                raise AssertionError("the program still ran 10 s after its display was lost")
            took = time.monotonic() - killed
            stderr.seek(0)
            printed = stderr.read()
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()
            if server.poll() is None:
                server.kill()
                server.wait()
    print(f"ended {took * 1000:.0f} ms after the display was lost, status {status}, printed {printed!r}")
    if took > WITHIN_S:
        problems.append(f"it took {took:.2f} s to end, more than {WITHIN_S} s")
    if status != 1:
        problems.append(f"status {status}" + (" (a signal)" if status < 0 else "") + ", not 1")
    lines = printed.splitlines()
    want = f'numora: the connection to the X display "{display}" was lost'
    if lines != [want]:
        problems.append(f"printed {printed!r}, not the one line {want!r}")
    for problem in problems:
        print(f"FAIL: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (AssertionError, subprocess.SubprocessError) as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
