#!/usr/bin/python3
"""Start-up under a session bus that accepts and never answers: the time from launch to the
program's window on the screen (xdotool search --sync), for each program given.

    silent_bus.py [--limit S] [--closes-after S] PROGRAM...

DBUS_SESSION_BUS_ADDRESS points at a socket of this script's own, which accepts every connection
and stays silent; with --closes-after it closes them all after that many seconds, as a bus that
dies would. Runs on the caller's display (bench/run.sh's Xvfb). Prints "name seconds" lines, or
"name >LIMIT" where no window came.
"""

import argparse
import os
import socket
import subprocess
import tempfile
import threading
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--limit", type=float, default=60)
    parser.add_argument("--closes-after", type=float)
    parser.add_argument("programs", nargs="+")
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="numora-bus-") as directory:
        for program in arguments.programs:
            path = os.path.join(directory, f"bus-{os.path.basename(program)}")
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            listener.bind(path)
            listener.listen(16)
            connections = []

            def accept():
                while True:
                    try:
                        connections.append(listener.accept()[0])
                    except OSError:
                        return

            threading.Thread(target=accept, daemon=True).start()
            env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=f"unix:path={path}")
            started = time.monotonic()
            process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if arguments.closes_after:
                def close():
                    time.sleep(arguments.closes_after)
                    listener.close()
                    for connection in connections:
                        connection.close()
                threading.Thread(target=close, daemon=True).start()
            try:
                subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(process.pid)],
                               capture_output=True, timeout=arguments.limit)
                shown = f"{time.monotonic() - started:.2f}"
            except subprocess.TimeoutExpired:
                shown = f">{arguments.limit:g}"
            process.kill()
            process.wait()
            listener.close()
            print(f"{os.path.basename(program)} {shown}")


if __name__ == "__main__":
    main()
