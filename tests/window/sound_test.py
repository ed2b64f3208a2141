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

- the sign: each beep shows it; its delay, from the moment the key press left for the X server
  to the first poll (XGetImage of the sign's 32 x 32 pixels in the window, about every 0.3 ms)
  that finds it drawn, is the figure sign_ms (its goal, one frame, is for `make bench`);
- what the player hears: every ring of the X bell as the X server reports it (XKB bell
  notify), and every sound that reached the sound server (a new sink input in `pactl
  subscribe`); each beep is heard once, by the bell where no sound reaches the server (its
  delay is the figure bell_ms), and no burst of beeps comes after a stall;
- the clock: the seconds display, read through AT-SPI (which the window itself answers)
  several times a second, never falls behind the wall clock by more than a second and a bit
  (a freeze), and its worst lag is the figure clock_lag_ms.

A live server plays a beep only if it takes the sound within the program's grace (0.1 s); on a
busy machine it may not, and the bell rings in its place, which is right too. So where a beep
should reach a live server, the test beeps until one does, each beep heard exactly once.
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
from drill_test import COLUMNS, Numora, check, showing  # noqa: E402
from waiting import PATIENCE, figure, wait_for  # noqa: E402
from verdict import arguments, verdict  # noqa: E402
import xraw  # noqa: E402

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
        threading.Thread(target=self._watch, args=(self.watcher,), daemon=True).start()
        # pactl prints nothing once it has subscribed: a client that comes and goes (pactl info),
        # which it must report, shows that it listens.
        self.changes = 0
        wait_for(lambda: subprocess.run(["pactl", "info"], env=env, capture_output=True) and self.changes,
                 "pactl subscribe to report a client", poll=0.2)

    def _watch(self, watcher):
        for line in watcher.stdout:
            if "'new' on sink-input" in line:
                self.sounds.append(time.monotonic())
            elif "on client" in line:
                self.changes += 1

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

    def __init__(self, program, server_path, pulse=None):
        os.environ["PULSE_SERVER"] = f"unix:{server_path}"
        self.pulse = pulse
        self.numora = Numora(program)
        self.screen = xraw.Screen()
        self.bells = xraw.Bells()
        self.started = time.monotonic()
        self.numora.start_drill()
        self.columns = [int(self.numora.cell(0, c)) for c in range(1, COLUMNS + 1)]
        self.rows = [int(self.numora.cell(1, 0))]
        self.answered = 0
        self.worst_lag = 0.0
        self.ticked = False  # the count has shown a second at least
        self.beeps = []  # (sent, what, heard by: "bell", "sound" or "either")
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
                self.ticked = self.ticked or count >= 1
            time.sleep(0.2)

    def sign_drawn(self):
        pixels = self.screen.pixels(self.numora.window_id, *SIGN)
        return sum(1 for r, g, b in pixels if r > 200 and g > 180 and b < 100) >= 50

    def sounds(self, since, until=None):
        return self.pulse.since(since, until) if self.pulse else []

    def beep(self, wrong_answer=False):
        """A refused key, or with wrong_answer a wrong answer's Enter; returns the moment the key
        was sent, once the sign has shown."""
        wait_for(lambda: not self.sign_drawn(), "the warning sign to be hidden before the beep")
        if wrong_answer:
            self.numora.type("99")  # no two digits add up to 99
            wait_for(lambda: self.numora.entry_text() == "99", "the wrong answer in the entry box")
        self.check_heard_once()
        sent = self.screen.key("Return" if wrong_answer else "a")
        while not self.sign_drawn():
            if time.monotonic() - sent > PATIENCE:
                raise AssertionError(f"the warning sign did not show within {PATIENCE:g} s of the key")
            time.sleep(0.0003)
        delay = time.monotonic() - sent
        print(f"  {'wrong answer' if wrong_answer else 'beep'} at {sent - self.started:6.2f} s: "
              f"the sign after {delay * 1000:.1f} ms")
        figure("sign_ms", delay * 1000, "key to the warning sign drawn")
        return sent

    def heard(self, sent, what, by):
        """Waits until the beep sent at `sent` is heard: by the X bell, by a sound that reached
        the server, or by either; returns which. That it is heard only once is checked when the
        next beep is sent, and at the end."""
        def heard_now():
            if by != "sound" and self.bells.since(sent):
                return "bell"
            if by != "bell" and self.sounds(sent):
                return "sound"
            return None
        wanted = {"bell": "the X bell", "sound": "a sound at the server", "either": "the bell or a sound"}[by]
        how = wait_for(heard_now, f"{what}: {wanted}")
        if how == "bell":
            rung = self.bells.since(sent)[0]
            print(f"    {what}: the X bell {(rung - sent) * 1000:.0f} ms after the key")
            if by == "bell":
                figure("bell_ms", (rung - sent) * 1000, "beep with no sound server to the X bell")
        else:
            print(f"    {what}: a sound reached the server")
        self.beeps.append((sent, what, by))
        return how

    def check_heard_once(self):
        """Each beep so far was heard exactly once: one bell or one sound, not both, never more."""
        now = time.monotonic()
        for (sent, what, by), (until, _, _) in zip(self.beeps, self.beeps[1:] + [(now, None, None)]):
            bells, sounds = len(self.bells.since(sent, until)), len(self.sounds(sent, until))
            check(bells + sounds == 1 and (by == "either" or (bells if by == "bell" else sounds)),
                  f"{what}: the X bell rang {bells} times and {sounds} sounds reached the server, "
                  f"where {'one bell' if by == 'bell' else 'one sound' if by == 'sound' else 'one of them'} was due")
        self.beeps = self.beeps[-1:] if self.beeps else []

    def beep_until_played(self, what):
        """Beeps (each heard once, by the bell or the server) until a sound reaches the server:
        a busy machine may miss the grace of a beep or two."""
        deadline = time.monotonic() + PATIENCE
        n = 0
        while True:
            n += 1
            sent = self.beep()
            how = self.heard(sent, f"{what}, beep {n}", "either")
            self.answer()
            if how == "sound":
                return sent
            check(time.monotonic() < deadline, f"{what}: no beep reached the server in {PATIENCE:g} s ({n} beeps)")
            time.sleep(0.5)  # a missing server is sought again at most once a second

    def answer(self):
        """The right answer in the current cell, which hides the sign again."""
        column = self.answered % COLUMNS
        self.numora.type(str(self.rows[0] + self.columns[column]))
        self.numora.key("Return")
        self.answered += 1
        wait_for(lambda: not showing(self.numora.sign), "the sign to go after a right answer")

    def finish(self):
        self.check_heard_once()
        self._stop_clock = True
        self._clock.join()
        # The count shows whole seconds since Start, so it trails the wall clock by up to a
        # second; a second more is a clock that fell behind.
        print(f"  the clock's worst lag behind the wall clock: {self.worst_lag:.2f} s")
        if self.ticked:
            figure("clock_lag_ms", self.worst_lag * 1000, "the seconds display's worst lag behind the wall clock")
        check(self.worst_lag < 2.0, f"the clock fell {self.worst_lag:.2f} s behind the wall clock")
        check(self.numora.process.poll() is None, "the program ended")
        self.bells.close()
        self.screen.close()
        self.numora.stop()


def no_server(program, directory):
    drill = Drill(program, os.path.join(directory, "nothing"))
    for n in range(3):
        drill.heard(drill.beep(), f"beep {n + 1} with no server", "bell")
        drill.answer()
    drill.heard(drill.beep(wrong_answer=True), "a wrong answer with no server", "bell")
    drill.finish()


def silent_server(program, directory):
    path = os.path.join(directory, "silent")
    server = Silent(path)
    drill = Drill(program, path)
    for n in range(3):
        drill.heard(drill.beep(), f"beep {n + 1} with a silent server", "bell")
        drill.answer()
        time.sleep(0.7)
    # The stall ends: the server closes every connection. Nothing that waited plays now.
    ended = time.monotonic()
    server.close()
    time.sleep(1.5)
    late = drill.bells.since(ended)
    check(not late, f"{len(late)} bells rang after the stall ended")
    drill.heard(drill.beep(), "a beep after the stall", "bell")
    drill.answer()
    drill.heard(drill.beep(wrong_answer=True), "a wrong answer after the stall", "bell")
    drill.finish()


def slow_server(program, directory):
    pulse = Pulse(directory, os.path.join(directory, "pulse"))
    pulse.start()
    proxy_path = os.path.join(directory, "slow")
    proxy = Silent(proxy_path, delay=2.0, forward_to=pulse.path)
    try:
        drill = Drill(program, proxy_path, pulse)
        first = drill.beep()
        drill.heard(first, "the first beep, while the server has not answered", "bell")
        drill.answer()
        time.sleep(max(0.0, first + 1.0 - time.monotonic()))
        drill.heard(drill.beep(), "a beep while the server has still not answered", "bell")
        drill.answer()
        time.sleep(max(0.0, first + 3.0 - time.monotonic()))
        check(not pulse.since(first), f"{len(pulse.since(first))} late sounds reached the server after it answered")
        drill.beep_until_played("after the server answered")
        drill.finish()
    finally:
        proxy.close()
        pulse.kill()


def killed(program, directory, returns):
    pulse = Pulse(directory, os.path.join(directory, "pulse"))
    pulse.start()
    try:
        drill = Drill(program, pulse.path, pulse)
        drill.beep_until_played("with the server running")
        pulse.kill()
        for n in range(2):
            drill.heard(drill.beep(), f"beep {n + 1} after the server was killed", "bell")
            drill.answer()
        if returns:
            pulse.start()
            drill.beep_until_played("after the server came back")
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


def run_case(program, case):
    directory = tempfile.mkdtemp(prefix="numora-sound-")
    try:
        CASES[case](program, directory)
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def main():
    program, case = arguments(CASES)
    return verdict(lambda: run_case(program, case), case)


if __name__ == "__main__":
    sys.exit(main())
