"""What the two browser clients (cdp.py for Chromium, bidi.py for Firefox) do alike: stop a
process of theirs, and wait for a state of the page."""

import subprocess
import time


def stop(process, patience):
    """Ends `process` where it still runs: asked first, killed after `patience` seconds."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(patience)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def wait_for(evaluate, expression, timeout, interval, gone):
    """Waits until `evaluate(expression)` is truthy; its value, or None at the timeout. An error
    of the kind `gone` counts as no value yet: a document on its way in or out (during a
    navigation there is no body yet and document.activeElement is null). A fault of the
    expression itself shows as the None of the timeout, which every caller checks."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = evaluate(expression)
        except gone:
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            return None
        time.sleep(interval)
