"""A small client of the Chrome DevTools protocol: starts Debian's headless Chromium on a
private profile, attaches to its page over a WebSocket (python3-websocket) and sends commands,
collecting the events that arrive meanwhile. Also a static web server for a folder, on
127.0.0.1 at a free port, for the page to load from."""

import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket

import browsers

CHROMIUM = "/usr/bin/chromium"


class Server:
    """python3's http.server over `folder`, in a thread; `slow` maps a file's name to seconds by
    which its answer is held back, `missing` names files that it answers with 404, and `held`
    names files whose answers wait until `release()` (a minute at most)."""

    def __init__(self, folder, slow=None, missing=(), held=()):
        self.released = threading.Event()
        handler = functools.partial(_QuietHandler, directory=folder)
        handler.keywords.update(slow=slow or {}, missing=set(missing), held=set(held), released=self.released)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def release(self):
        self.released.set()

    def close(self):
        self.released.set()
        self.httpd.shutdown()
        self.httpd.server_close()


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, slow=None, missing=(), held=(), released=None, **kwargs):
        self.slow, self.missing, self.held, self.released = slow or {}, missing, held, released
        super().__init__(*args, **kwargs)

    def do_GET(self):
        name = self.path.split("?")[0].lstrip("/")
        if name in self.missing:
            self.send_error(404)
            return
        if name in self.slow:
            time.sleep(self.slow[name])
        if name in self.held:
            self.released.wait(60)
        super().do_GET()

    def log_message(self, *args):
        pass


class ProtocolError(Exception):
    pass


class Browser:
    """One headless Chromium with one page. `extra` adds command-line switches."""

    def __init__(self, width=640, height=480, extra=()):
        self.profile = tempfile.mkdtemp(prefix="numora-chromium-")
        args = [
            CHROMIUM, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
            "--no-default-browser-check", "--disable-extensions", "--disable-background-networking",
            "--disable-component-update", "--disable-dev-shm-usage", "--mute-audio", "--remote-debugging-port=0",
            "--user-data-dir=" + self.profile, "--window-size=%d,%d" % (width, height),
            *extra, "about:blank",
        ]
        env = dict(os.environ)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 60
        while not (os.path.exists(port_file) and open(port_file).read().count("\n") >= 1):
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.close()
                raise ProtocolError("Chromium did not open its DevTools port")
            time.sleep(0.05)
        port = int(open(port_file).read().split("\n")[0])
        self.port = port
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=10))
        page = next(t for t in targets if t["type"] == "page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=30, suppress_origin=True)
        self.next_id = 0
        self.events = []

    def open_window(self, url):
        """Another page of this browser, at `url`, in a window of its own beside this one and
        left in the background: a Tab on its own connection, with send, evaluate and wait_for."""
        target = self.send("Target.createTarget", url=url, newWindow=True, background=True)["targetId"]
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port, timeout=10))
        page = next(t for t in targets if t["id"] == target)
        return Tab(websocket.create_connection(page["webSocketDebuggerUrl"], timeout=30, suppress_origin=True))

    def close(self):
        try:
            if getattr(self, "socket", None):
                self.socket.close()
        finally:
            browsers.stop(self.process, 10)
            shutil.rmtree(self.profile, ignore_errors=True)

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
                if "error" in message:
                    raise ProtocolError("%s: %s" % (method, message["error"].get("message")))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def wait_event(self, method, timeout=30):
        """The first event `method` that came or comes, taken out of the queue."""
        deadline = time.monotonic() + timeout
        while True:
            for i, event in enumerate(self.events):
                if event["method"] == method:
                    return self.events.pop(i)
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise ProtocolError("no %s within %s s" % (method, timeout))
            self.socket.settimeout(remaining)
            try:
                message = json.loads(self.socket.recv())
            except websocket.WebSocketTimeoutException:
                continue
            finally:
                self.socket.settimeout(30)
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression, await_promise=False):
        """The value of a JavaScript expression in the page (JSON-serialisable)."""
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=await_promise)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise ProtocolError("script failed: %s\n  in: %s" % (text, expression))
        return result["result"].get("value")

    def wait_for(self, expression, timeout=10, interval=0.02):
        """Waits until the expression is truthy in the page; its value, or None at the timeout."""
        return browsers.wait_for(self.evaluate, expression, timeout, interval, ProtocolError)


class Tab(Browser):
    """A further page of a Browser, on a connection of its own; closing it closes the connection."""

    def __init__(self, socket):
        self.socket = socket
        self.next_id = 0
        self.events = []

    def close(self):
        self.socket.close()
