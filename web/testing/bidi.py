"""A small client of WebDriver BiDi for Debian's Firefox ESR: starts it headless on a private
profile with its remote agent on a free port (no geckodriver: Firefox speaks BiDi itself),
opens a session over a WebSocket (python3-websocket) and drives one tab with real input
(input.performActions: keys, the mouse, touch), reading the page back with script.evaluate."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

import websocket

import browsers

FIREFOX = "/usr/bin/firefox-esr"

# Preferences of the private profile: a quiet browser that starts at once, and page sound that
# may start from a player's key as a desktop's would.
PREFS = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "media.autoplay.default": 0,
    "media.autoplay.blocking_policy": 0,
    "media.autoplay.block-webaudio": False,
}


class ProtocolError(Exception):
    pass


class SoundServer:
    """A private PulseAudio server with a null sink, so that the page's audio clock runs in a
    headless Firefox as on a desktop with a sound device (without one it never starts)."""

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="numora-pulse-")
        self.path = os.path.join(self.home, "native")
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
             "-L", "module-native-protocol-unix socket=%s auth-anonymous=1" % self.path, "-L", "module-null-sink"],
            env=dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=self.home, XDG_CONFIG_HOME=self.home),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while not os.path.exists(self.path) and time.monotonic() < deadline and self.process.poll() is None:
            time.sleep(0.05)
        self.address = "unix:" + self.path if os.path.exists(self.path) else None

    def close(self):
        browsers.stop(self.process, 10)
        shutil.rmtree(self.home, ignore_errors=True)


class Firefox:
    """One headless Firefox ESR with one tab. `prefs` adds preferences to the profile (a forced
    colour scheme, a dark theme)."""

    def __init__(self, width=640, height=480, prefs=None):
        self.profile = tempfile.mkdtemp(prefix="numora-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for key, value in {**PREFS, **(prefs or {})}.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(key), json.dumps(value)))
        env = dict(os.environ)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env["MOZ_HEADLESS"] = "1"
        self.sound = SoundServer()
        if self.sound.address:
            env["PULSE_SERVER"] = self.sound.address
        self.process = subprocess.Popen(
            [FIREFOX, "--headless", "--no-remote", "--profile", self.profile, "--remote-debugging-port", "0",
             "--width", str(width), "--height", str(height), "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, text=True)
        url = self._listening(60)
        self.socket = websocket.create_connection(url + "/session", timeout=60, suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.send("session.new", capabilities={"alwaysMatch": {"acceptInsecureCerts": True}})
        self.send("session.subscribe", events=["log.entryAdded"])
        self.context = self.send("browsingContext.getTree")["contexts"][0]["context"]
        self.set_view(width, height)

    def _listening(self, timeout):
        """The agent's address, from the line that Firefox prints when its agent listens."""
        found = []

        def read():
            for line in self.process.stderr:
                match = re.search(r"WebDriver BiDi listening on (ws://\S+)", line)
                if match and not found:
                    found.append(match.group(1))
        threading.Thread(target=read, daemon=True).start()
        deadline = time.monotonic() + timeout
        while not found:
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.close()
                raise ProtocolError("Firefox did not open its WebDriver BiDi agent")
            time.sleep(0.05)
        return found[0]

    def close(self):
        try:
            if getattr(self, "socket", None):
                try:
                    self.send("session.end")
                except Exception:
                    pass
                self.socket.close()
        finally:
            browsers.stop(self.process, 15)
            shutil.rmtree(self.profile, ignore_errors=True)
            if getattr(self, "sound", None):
                self.sound.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def send(self, method, **params):
        self.next_id += 1
        mine = self.next_id
        self.socket.send(json.dumps({"id": mine, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == mine:
                if message.get("type") == "error":
                    raise ProtocolError("%s: %s %s" % (method, message.get("error"), message.get("message")))
                return message.get("result", {})
            if message.get("type") == "event":
                self.events.append(message)

    # ---- The tab ----

    def set_view(self, width, height, scale=1):
        self.send("browsingContext.setViewport", context=self.context, viewport={"width": width, "height": height},
                  devicePixelRatio=scale)

    def preload(self, source):
        """A script that runs in every new document before the page's own."""
        self.send("script.addPreloadScript", functionDeclaration="() => {\n" + source + "\n}")

    def navigate(self, url):
        self.send("browsingContext.navigate", context=self.context, url=url, wait="interactive")

    def evaluate(self, expression, await_promise=False):
        """The value of a JavaScript expression in the page (JSON-serialisable)."""
        wrapped = "(() => { const value = (%s); return %s; })()" % (
            expression, "Promise.resolve(value).then((v) => JSON.stringify(v === undefined ? null : v))"
            if await_promise else "JSON.stringify(value === undefined ? null : value)")
        result = self.send("script.evaluate", expression=wrapped, target={"context": self.context},
                           awaitPromise=await_promise, userActivation=False)
        if result.get("type") == "exception":
            details = result.get("exceptionDetails", {})
            raise ProtocolError("script failed: %s\n  in: %s" % (details.get("text"), expression[:300]))
        value = result["result"]
        if value.get("type") != "string":
            return None
        return json.loads(value["value"])

    def wait_for(self, expression, timeout=10, interval=0.02):
        """Waits until the expression is truthy in the page; its value, or None at the timeout."""
        return browsers.wait_for(self.evaluate, expression, timeout, interval, ProtocolError)

    def actions(self, *sources):
        self.send("input.performActions", context=self.context, actions=list(sources))

    def keys(self, *values):
        """Key actions: each value a character or a WebDriver key code, pressed and released in
        turn; a tuple is a chord (held in order, released in reverse)."""
        steps = []
        for value in values:
            chord = value if isinstance(value, tuple) else (value,)
            steps += [{"type": "keyDown", "value": k} for k in chord]
            steps += [{"type": "keyUp", "value": k} for k in reversed(chord)]
        self.actions({"type": "key", "id": "keyboard", "actions": steps})

    def pointer(self, x, y, kind="mouse"):
        """A press and release at a point of the view, by the mouse or a touch."""
        self.actions({"type": "pointer", "id": kind, "parameters": {"pointerType": kind}, "actions": [
            {"type": "pointerMove", "x": int(round(x)), "y": int(round(y))},
            {"type": "pointerDown", "button": 0},
            {"type": "pointerUp", "button": 0},
        ]})

    def screenshot_png(self):
        import base64
        return base64.b64decode(self.send("browsingContext.captureScreenshot", context=self.context)["data"])
