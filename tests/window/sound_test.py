#!/usr/bin/python3
"""The beep and the window under a sound server that fails: the window must never wait for it.

    sound_test.py PROGRAM CASE

Runs on the private display and AT-SPI bus that `xvfb_run.py --a11y` provides, with the program's
sound server (PULSE_SERVER=unix:PATH) a socket that the test owns, one of:

    no_server        nothing listens there;
    silent_server    a socket that takes the connection and never answers;
    slow_server      a real PulseAudio server behind a proxy that answers only after 2 s;
    server_killed    a real PulseAudio server, killed between two beeps;
    server_returns   the same, started again on the same socket afterwards.

Each beep is a refused key (a letter, sent with XTest), or a wrong answer's Enter. What is
measured, and asserted:

- the sign's delay: from the moment the key press left for the X server to the first poll
  (XGetImage of the sign's 32 x 32 pixels in the window, about every 0.3 ms) that finds the
  sign drawn; at most one frame, 16 ms;
- what the player hears: every ring of the X bell as the X server reports it (XKB bell
  notify), and every sound that reached the sound server (a new sink input in `pactl
  subscribe`); each beep rings the bell at once where no sound reaches the server, and no
  burst of beeps comes after a stall;
- the clock: the seconds display, read through AT-SPI (which the window itself answers)
  several times a second, never falls behind the wall clock by more than a second and a bit.
"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drill_test import COLUMNS, Numora, check, showing, wait_for  # noqa: E402
import xraw  # noqa: E402

FRAME_S = 0.016
AT_ONCE_S = 0.3  # the bell for a beep that no server takes: the grace (0.1 s) and some slack
SIGN = (408, 328, 32, 32)  # the warning sign's place in the window, at 96 dots per inch


class Pulse:
    """A real PulseAudio server of the test's own, on a socket path, with a sink that plays to
    nothing; and the sounds that reach it (new sink inputs), as `pactl subscribe` reports them."""

    def __init__(self, directory, path):
        self.directory, self.path = directory, path
        self.sounds = []
        self.process = None
        self.watcher = None

    def start(self):
        log = open(os.path.join(self.directory, "pulse.log"), "a")
        home = os.path.join(self.directory, "pulse-home")
        os.makedirs(home, exist_ok=True)
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--disable-shm=yes", "-L", f"module-native-protocol-unix socket={self.path} auth-anonymous=1",
             "-L", "module-null-sink"],
            env=dict(os.environ, HOME=home, XDG_RUNTIME_DIR=home, XDG_CONFIG_HOME=home),
            stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        env = dict(os.environ, PULSE_SERVER=f"unix:{self.path}")
        wait_for(lambda: subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode == 0,
                 "the PulseAudio server to answer")
        self.watcher = subprocess.Popen(["pactl", "subscribe"], env=env, stdout=subprocess.PIPE, text=True)
        ready = threading.Event()
        threading.Thread(target=self._watch, args=(self.watcher, ready), daemon=True).start()
        time.sleep(0.3)  # pactl subscribes before it prints anything

    def _watch(self, watcher, ready):
        for line in watcher.stdout:
            if "'new' on sink-input" in line:
                self.sounds.append(time.monotonic())

    def since(self, moment, until=None):
        return [t for t in self.sounds if t >= moment and (until is None or t < until)]

    def kill(self):
        for process in (self.watcher, self.process):
            if process and process.poll() is None:
                process.kill()
                process.wait()
        if os.path.exists(self.path):
            os.unlink(self.path)


class Silent:
    """A socket that takes every connection and never answers; close() ends them all."""

    def __init__(self, path, delay=None, forward_to=None):
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        self.listener.listen(16)
        self.connections = []
        self.delay, self.forward_to = delay, forward_to
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.connections.append(connection)
            if self.forward_to:
                threading.Thread(target=self._forward, args=(connection,), daemon=True).start()

    def _forward(self, client):
        """A proxy that answers late: after the delay, bytes go both ways to the real server."""
        time.sleep(self.delay)
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.connect(self.forward_to)
        self.connections.append(server)

        def pump(source, sink):
            try:
                while data := source.recv(65536):
                    sink.sendall(data)
            except OSError:
                pass
            for end in (source, sink):
                try:
                    end.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

        threading.Thread(target=pump, args=(server, client), daemon=True).start()
        pump(client, server)

    def close(self):
        self.listener.close()
        for connection in self.connections:
            try:
                connection.shutdown(socket.SHUT_RDWR)
                connection.close()
            except OSError:
                pass


class Drill:
    """Numora in a drill, its beeps and what came of them."""

    def __init__(self, program, server_path):
        os.environ["PULSE_SERVER"] = f"unix:{server_path}"
        self.numora = Numora(program)
        self.screen = xraw.Screen()
        self.bells = xraw.Bells()
        self.started = time.monotonic()
        self.numora.start_drill()
        self.columns = [int(self.numora.cell(0, c)) for c in range(1, COLUMNS + 1)]
        self.rows = [int(self.numora.cell(1, 0))]
        self.answered = 0
        self.worst_lag = 0.0
        self._stop_clock = False
        self._clock = threading.Thread(target=self._watch_clock, daemon=True)
        self._clock.start()

    def _watch_clock(self):
        while not self._stop_clock:
            asked = time.monotonic()
            try:
                count = int(self.numora.seconds.name)
            except Exception:
                count = None
            if count is not None:
                self.worst_lag = max(self.worst_lag, (asked - self.started) - count)
            time.sleep(0.2)

    def sign_drawn(self):
        pixels = self.screen.pixels(self.numora.window_id, *SIGN)
        return sum(1 for r, g, b in pixels if r > 200 and g > 180 and b < 100) >= 50

    def beep(self, wrong_answer=False):
        """A refused key, or with wrong_answer a wrong answer's Enter; returns the moment the key
        was sent, once the sign has shown within a frame of it."""
        wait_for(lambda: not self.sign_drawn(), "the warning sign to be hidden before the beep")
        if wrong_answer:
            self.numora.type("99")  # no two digits add up to 99
            wait_for(lambda: self.numora.entry_text() == "99", "the wrong answer in the entry box")
        sent = self.screen.key("Return" if wrong_answer else "a")
        while not self.sign_drawn():
            if time.monotonic() - sent > 60:
                raise AssertionError("the warning sign did not show within 60 s")
            time.sleep(0.0003)
        delay = time.monotonic() - sent
        print(f"  {'wrong answer' if wrong_answer else 'beep'} at {sent - self.started:6.2f} s: "
              f"the sign after {delay * 1000:.1f} ms")
        check(delay <= FRAME_S, f"the warning sign showed {delay * 1000:.1f} ms after the key, more than a frame")
        return sent

    def answer(self):
        """The right answer in the current cell, which hides the sign again."""
        column = self.answered % COLUMNS
        self.numora.type(str(self.rows[0] + self.columns[column]))
        self.numora.key("Return")
        self.answered += 1
        wait_for(lambda: not showing(self.numora.sign), "the sign to go after a right answer")

    def heard_bell(self, sent, within=AT_ONCE_S):
        """Waits out `within` after a beep; the bells that rang for it."""
        time.sleep(max(0.0, sent + within - time.monotonic()))
        return self.bells.since(sent, sent + within)

    def finish(self):
        self._stop_clock = True
        self._clock.join()
        print(f"  the clock's worst lag behind the wall clock: {self.worst_lag:.2f} s")
        check(self.worst_lag < 1.3, f"the clock fell {self.worst_lag:.2f} s behind the wall clock")
        check(self.numora.process.poll() is None, "the program ended")
        self.bells.close()
        self.screen.close()
        self.numora.stop()


def bell_at_once(drill, sent, what):
    rung = drill.heard_bell(sent)
    check(len(rung) == 1, f"{what}: the X bell rang {len(rung)} times within {AT_ONCE_S} s, not once")
    print(f"    the X bell {(rung[0] - sent) * 1000:.0f} ms after the key")


def no_server(program, directory):
    drill = Drill(program, os.path.join(directory, "nothing"))
    for n in range(3):
        sent = drill.beep()
        bell_at_once(drill, sent, f"beep {n + 1} with no server")
        drill.answer()
    sent = drill.beep(wrong_answer=True)
    bell_at_once(drill, sent, "a wrong answer with no server")
    drill.finish()


def silent_server(program, directory):
    path = os.path.join(directory, "silent")
    server = Silent(path)
    drill = Drill(program, path)
    beeps = []
    for n in range(3):
        sent = drill.beep()
        beeps.append(sent)
        bell_at_once(drill, sent, f"beep {n + 1} with a silent server")
        drill.answer()
        time.sleep(0.7)
    # The stall ends: the server closes every connection. Nothing that waited plays now.
    ended = time.monotonic()
    server.close()
    time.sleep(1.5)
    late = drill.bells.since(ended)
    check(not late, f"{len(late)} bells rang after the stall ended")
    sent = drill.beep()
    bell_at_once(drill, sent, "a beep after the stall")
    drill.answer()
    sent = drill.beep(wrong_answer=True)
    bell_at_once(drill, sent, "a wrong answer after the stall")
    drill.finish()


def slow_server(program, directory):
    pulse = Pulse(directory, os.path.join(directory, "pulse"))
    pulse.start()
    proxy_path = os.path.join(directory, "slow")
    proxy = Silent(proxy_path, delay=2.0, forward_to=pulse.path)
    try:
        drill = Drill(program, proxy_path)
        first = drill.beep()
        bell_at_once(drill, first, "the first beep, while the server has not answered")
        drill.answer()
        time.sleep(max(0.0, first + 1.0 - time.monotonic()))
        second = drill.beep()
        bell_at_once(drill, second, "a beep while the server has still not answered")
        drill.answer()
        time.sleep(max(0.0, first + 3.0 - time.monotonic()))
        check(not pulse.since(first), f"{len(pulse.since(first))} late sounds reached the server after it answered")
        third = drill.beep()
        wait_for(lambda: pulse.since(third), "the beep after the server answered to reach it")
        rung = drill.heard_bell(third)
        check(not rung, "the X bell rang for a beep that the server played")
        time.sleep(1.0)
        check(len(pulse.since(first)) == 1, f"{len(pulse.since(first))} sounds reached the server, not 1")
        drill.finish()
    finally:
        proxy.close()
        pulse.kill()


def killed(program, directory, returns):
    pulse = Pulse(directory, os.path.join(directory, "pulse"))
    pulse.start()
    try:
        drill = Drill(program, pulse.path)
        for n in range(2):
            sent = drill.beep()
            wait_for(lambda: pulse.since(sent), f"beep {n + 1} to reach the server")
            drill.answer()
        check(not drill.heard_bell(sent), "the X bell rang for a beep that the server played")
        pulse.kill()
        time.sleep(0.3)
        for n in range(2):
            sent = drill.beep()
            bell_at_once(drill, sent, f"beep {n + 1} after the server was killed")
            drill.answer()
        if returns:
            pulse.start()
            back = time.monotonic()
            for n in range(4):  # a missing server is sought again once a second
                sent = drill.beep()
                time.sleep(0.6)
                drill.answer()
                if pulse.since(sent):
                    print(f"    beep {n + 1} after the server came back reached it")
                    break
                check(drill.bells.since(sent), f"beep {n + 1} after the server came back was not heard")
            check(pulse.since(back), "no beep reached the server that came back")
        drill.finish()
    finally:
        pulse.kill()


CASES = {
    "no_server": no_server,
    "silent_server": silent_server,
    "slow_server": slow_server,
    "server_killed": lambda program, directory: killed(program, directory, returns=False),
    "server_returns": lambda program, directory: killed(program, directory, returns=True),
}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        print(f"usage: {sys.argv[0]} PROGRAM {{{','.join(CASES)}}}", file=sys.stderr)
        return 2
    program, case = sys.argv[1], sys.argv[2]
    directory = tempfile.mkdtemp(prefix="numora-sound-")
    try:
        CASES[case](program, directory)
    except (AssertionError, subprocess.SubprocessError) as failure:
        print(f"FAIL: {case}: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(directory, ignore_errors=True)
    print(f"PASS: {case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
