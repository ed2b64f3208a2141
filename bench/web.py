#!/usr/bin/python3
"""The browser benchmark: Numora's page (build-web/) against a reference page of the same size
with one Arial label (bench/web-reference.html), side by side in one headless Chromium, driven
over the DevTools protocol. It gates nothing and prints medians with their range.

  - first paint: from the navigation's start to the first contentful paint (the paint timing
    of the page: for Numora the frame that draws the window, for the reference its label),
    with the HTTP cache off, so that every run fetches and compiles numora.wasm anew; runs of
    the pages interleaved (A B A B ...) after a warm-up of each. Beside Numora, in the same
    runs: its HTML alone (index.html with its scripts stripped), which shows what the HTML and
    its CSS cost by themselves, the same without its sheet (the table of 44 cells), and the
    reference with one text input beside its label (what the browser's own text control costs
    a first frame), and with --baseline another build (one before a change).
  - interactive: from the navigation's start to the moment the page takes keys: for Numora the
    end of its parsing, where its window is in the page and its own script queues the player's
    keys and clicks for the core (a build without that queue: the focus that the core gives
    Start), for the reference the end of its parsing too; the same runs as the first paint.
    Beside it, the core's first answer: the focus that the core gives Start once it has taken
    over the window, right before it plays what was queued (for the reference, its parsing).
  - download: what the page loads, each file gzipped as a server sends it.
  - key to repainted cell: a digit sent as a real key event; from the key event's time stamp
    to the end of the next rendering update after the cell changed (requestAnimationFrame, then
    a message posted from it), and to the change of the cell itself (a mutation observer). The
    reference repaints its label with the key. Each digit is followed, 50 ms later, by a Backspace.
  - a long paste: --paste-kb KiB of digits pasted with Ctrl+V (a real key event, the clipboard's
    text) into the entry box during a drill; from the key event to the repainted cell, as for a
    key, then the same for a digit typed after it; the box is emptied (Ctrl+A, Backspace) between
    runs. A page that stops at the paste is reported as such. The floor beside it: the browser's
    own text input on a page of its own (bench/web-input-reference.html), with the same paste.
    The same for a paste of --big-paste-kb KiB into Numora's page alone (the browser's own input
    takes seconds a key with it).
  - idle with the clock stopped: after Start and Stop (the reference: after load) and 3 s in
    which what loading left to do settles (the compiler's second tier, the collector), for
    --idle-s seconds, the main-thread task time of the page (Performance.getMetrics) and the
    CPU time of every Chromium process (/proc), and the timeouts the page armed meanwhile.
  - Lighthouse (from the npm registry at a pinned version, installed into BUILD_WEB/npm where
    it is not yet), --lighthouse-n runs of its four categories on the served page in Debian's
    headless Chromium, with its own defaults (a phone, simulated throttling): the median
    score of each, and the audits that cost points in any run.

Usage: bench/web.py [--quick] [--n N] [--keys N] [--paste-kb K] [--paste-n N] [--big-paste-kb K]
                    [--big-paste-n N] [--idle-s S] [--idle-n N] [--lighthouse-n N] [--baseline BUILD_WEB]
                    [BUILD_WEB]
"""

import argparse
import gzip
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
sys.path.insert(0, os.path.join(root, "web", "testing"))
from cdp import Browser, Server  # noqa: E402

HARNESS = open(os.path.join(root, "web", "testing", "harness.js")).read()

# In the page before its own scripts: the key's time stamp, the change of the watched element,
# and the end of the rendering update that paints it.
PROBE = """
(() => {
    const probe = (window.__probe = { keys: [] });
    document.addEventListener('keydown', (event) => {
        if (event.key.length !== 1) return;
        const key = { down: event.timeStamp, changed: null, painted: null };
        probe.keys.push(key);
        const watched = probe.watched();
        const observer = new MutationObserver(() => {
            observer.disconnect();
            key.changed = performance.now();
            requestAnimationFrame(() => {
                const channel = new MessageChannel();
                channel.port1.onmessage = () => { key.painted = performance.now(); };
                channel.port2.postMessage(0);
            });
        });
        observer.observe(watched, { childList: true, characterData: true, subtree: true });
    }, true);
    // The core's first answer: the focus that it gives Start once its window is open. Numora's
    // page takes keys from the end of its parsing, which its own script stamps
    // (numoraQueue.interactive); a build without that queue takes them only at the core's first
    // answer, and the reference at the end of its parsing (its script has run).
    document.addEventListener('focusin', (event) => {
        if (probe.answered !== undefined || event.target.textContent !== 'Start') return;
        probe.answered = performance.now();
        if (!window.numoraQueue) probe.interactive = probe.answered;
    }, true);
    document.addEventListener('DOMContentLoaded', () => {
        if (document.getElementById('label')) probe.interactive = performance.now();
    });
    probe.watched = () => document.querySelector('#numora table') || document.getElementById('label')
        || document.getElementById('cell');
})();
"""


def median_range(values):
    if not values:
        return "n/a"
    return "%.1f [%.1f–%.1f] (n=%d)" % (statistics.median(values), min(values), max(values), len(values))


def chromium_cpu_seconds(pid):
    """utime + stime of a process and all its descendants, in seconds."""
    ticks = os.sysconf("SC_CLK_TCK")
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                stat = open("/proc/%s/stat" % entry).read()
            except OSError:
                continue
            fields = stat[stat.rindex(")") + 2:].split()
            children.setdefault(int(fields[1]), []).append((int(entry), int(fields[11]) + int(fields[12])))
    total = 0
    todo = [pid]
    own = open("/proc/%d/stat" % pid).read()
    fields = own[own.rindex(")") + 2:].split()
    total += int(fields[11]) + int(fields[12])
    while todo:
        for child, used in children.get(todo.pop(), []):
            total += used
            todo.append(child)
    return total / ticks


class Bench:
    def __init__(self, folder):
        self.server = Server(folder)
        self.browser = Browser()
        b = self.browser
        b.send("Page.enable")
        b.send("Runtime.enable")
        b.send("Performance.enable")
        b.send("Network.enable")
        b.send("Network.setCacheDisabled", cacheDisabled=True)
        b.send("Emulation.setFocusEmulationEnabled", enabled=True)
        b.send("Page.addScriptToEvaluateOnNewDocument", source=HARNESS + PROBE)

    def close(self):
        self.browser.close()
        self.server.close()

    def open(self, page, ready):
        b = self.browser
        b.send("Page.navigate", url="about:blank")
        b.wait_for("document.readyState === 'complete'", 10)
        b.send("Page.navigate", url=self.server.url + page)
        if not b.wait_for(ready, 30, 0.01):
            raise RuntimeError("%s did not open" % page)

    def first_paint(self, page, ready, interactive=True):
        """Navigation to first contentful paint, to interactive and to the core's first answer
        (where the page has them; None where not), ms."""
        self.open(page, ready)
        b = self.browser
        paint = b.wait_for("(performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime", 10, 0.01)
        if not interactive:
            return paint, None, None
        return (paint, b.wait_for("(window.numoraQueue && numoraQueue.interactive) || __probe.interactive", 10, 0.01),
                b.evaluate("__probe.answered"))

    def key(self, digit):
        b = self.browser
        keyinfo = dict(key=digit, code="Digit" + digit, windowsVirtualKeyCode=48 + int(digit))
        b.send("Input.dispatchKeyEvent", type="keyDown", text=digit, **keyinfo)
        b.send("Input.dispatchKeyEvent", type="keyUp", **keyinfo)
        time.sleep(0.05)  # the digit's frame is painted before the Backspace comes
        keyinfo = dict(key="Backspace", code="Backspace", windowsVirtualKeyCode=8)
        b.send("Input.dispatchKeyEvent", type="rawKeyDown", **keyinfo)
        b.send("Input.dispatchKeyEvent", type="keyUp", **keyinfo)

    def keys(self, count):
        for i in range(count):
            self.key(str(1 + i % 9))
            time.sleep(0.05)
        time.sleep(0.2)
        keys = self.browser.evaluate("__probe.keys")
        changed = [k["changed"] - k["down"] for k in keys if k["changed"] is not None]
        painted = [k["painted"] - k["down"] for k in keys if k["painted"] is not None]
        return changed, painted

    def chord(self, letter, command):
        b = self.browser
        keyinfo = dict(key=letter, code="Key" + letter.upper(), windowsVirtualKeyCode=ord(letter.upper()))
        b.send("Input.dispatchKeyEvent", type="rawKeyDown", modifiers=2, commands=[command], **keyinfo)
        b.send("Input.dispatchKeyEvent", type="keyUp", modifiers=2, **keyinfo)

    def paste(self, kib, count):
        """Key to repainted cell, for the paste and for the digit after it: two lists of ms,
        or None where the page stopped."""
        b = self.browser
        b.send("Browser.grantPermissions", permissions=["clipboardReadWrite", "clipboardSanitizedWrite"],
               origin=self.server.url.rstrip("/"))
        b.evaluate("navigator.clipboard.writeText('1'.repeat(%d))" % (kib * 1024), True)
        pastes, after = [], []
        for _ in range(count):
            b.evaluate("__probe.keys.length = 0")
            self.chord("v", "paste")
            if not b.wait_for("__probe.keys[0] && __probe.keys[0].painted !== null"
                              " || !!document.querySelector('[role=alert]')", 60, 0.01):
                return None
            if b.evaluate("!!document.querySelector('[role=alert]')"):
                return None
            time.sleep(0.3)
            keyinfo = dict(key="5", code="Digit5", windowsVirtualKeyCode=53)
            b.send("Input.dispatchKeyEvent", type="keyDown", text="5", **keyinfo)
            b.send("Input.dispatchKeyEvent", type="keyUp", **keyinfo)
            b.wait_for("__probe.keys[1] && __probe.keys[1].painted !== null", 30, 0.01)
            keys = b.evaluate("__probe.keys")
            pastes.append(keys[0]["painted"] - keys[0]["down"])
            if len(keys) > 1 and keys[1]["painted"] is not None:
                after.append(keys[1]["painted"] - keys[1]["down"])
            self.chord("a", "selectAll")
            keyinfo = dict(key="Backspace", code="Backspace", windowsVirtualKeyCode=8)
            b.send("Input.dispatchKeyEvent", type="rawKeyDown", **keyinfo)
            b.send("Input.dispatchKeyEvent", type="keyUp", **keyinfo)
            b.wait_for("(document.querySelector('#numora input') || document.getElementById('entry')).value === ''", 30)
            time.sleep(0.3)
        return pastes, after

    def idle(self, seconds):
        b = self.browser

        def task_s():
            metrics = {m["name"]: m["value"] for m in b.send("Performance.getMetrics")["metrics"]}
            return metrics["TaskDuration"]

        # What loading leaves to do (the compiler's second tier, the collector) settles first.
        time.sleep(3)
        armed = b.evaluate("__timeouts.armed.length")
        task0, cpu0 = task_s(), chromium_cpu_seconds(b.process.pid)
        time.sleep(seconds)
        task1, cpu1 = task_s(), chromium_cpu_seconds(b.process.pid)
        return (task1 - task0) * 1000, (cpu1 - cpu0) * 1000, b.evaluate("__timeouts.armed.length") - armed


LIGHTHOUSE_VERSION = "12.8.2"
LIGHTHOUSE_CATEGORIES = ("performance", "accessibility", "best-practices", "seo")


def lighthouse_cli(build):
    """Lighthouse's command line, installed from the npm registry into BUILD_WEB/npm at its
    pinned version where it is not yet (as web/run-tests.sh installs axe-core there)."""
    prefix = os.path.join(build, "npm")
    package = os.path.join(prefix, "node_modules", "lighthouse")
    try:
        installed = json.load(open(os.path.join(package, "package.json")))["version"]
    except (OSError, ValueError, KeyError):
        installed = None
    if installed != LIGHTHOUSE_VERSION:
        subprocess.run(["npm", "install", "--prefix", prefix, "--no-save", "--no-audit", "--no-fund", "--loglevel=error",
                        "lighthouse@" + LIGHTHOUSE_VERSION], check=True, timeout=600, stdout=subprocess.DEVNULL)
    return os.path.join(package, "cli", "index.js")


def lighthouse(cli, url):
    """One run of Lighthouse on the page: {category: score 0-100}, {audit id: title} of the
    audits that cost points."""
    profile = tempfile.mkdtemp(prefix="numora-lighthouse-")
    try:
        env = dict(os.environ, CHROME_PATH="/usr/bin/chromium")
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        flags = "--headless=new --no-sandbox --disable-gpu --no-first-run --disable-extensions --user-data-dir=" + profile
        result = subprocess.run(["node", cli, url, "--quiet", "--output=json", "--output-path=stdout",
                                 "--only-categories=" + ",".join(LIGHTHOUSE_CATEGORIES), "--chrome-flags=" + flags],
                                env=env, capture_output=True, text=True, timeout=300)
        if result.returncode != 0:
            raise RuntimeError("lighthouse failed: " + result.stderr.strip()[-500:])
        report = json.loads(result.stdout)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    scores = {name: round(100 * report["categories"][name]["score"]) for name in LIGHTHOUSE_CATEGORIES}
    weighed = {ref["id"] for category in report["categories"].values() for ref in category["auditRefs"] if ref.get("weight")}
    lost = {key: audit["title"] for key, audit in report["audits"].items()
            if key in weighed and audit.get("score") is not None and audit["score"] < 1}
    return scores, lost


NUMORA = ("index.html", "window.__t && __t.focused() === 'Start'")
REFERENCE = ("web-reference.html", "!!document.getElementById('label')")
INPUT_REFERENCE = ("web-input-reference.html", "document.activeElement === document.getElementById('entry')")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", nargs="?", default=os.path.join(root, "build-web"))
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--n", type=int, default=21)
    parser.add_argument("--keys", type=int, default=60)
    parser.add_argument("--paste-kb", type=int, default=1024)
    parser.add_argument("--paste-n", type=int, default=5)
    parser.add_argument("--big-paste-kb", type=int, default=10240)
    parser.add_argument("--big-paste-n", type=int, default=3)
    parser.add_argument("--idle-s", type=float, default=30)
    parser.add_argument("--idle-n", type=int, default=2)
    parser.add_argument("--lighthouse-n", type=int, default=3)
    parser.add_argument("--baseline", metavar="BUILD_WEB",
                        help="another build of the page (one before a change), whose first paint, interactive, download "
                             "and Lighthouse scores are measured in the same runs, interleaved")
    args = parser.parse_args()
    if args.quick:
        args.n, args.keys, args.paste_n, args.big_paste_n, args.idle_s, args.idle_n, args.lighthouse_n = 7, 20, 3, 1, 10, 1, 1
    cli = lighthouse_cli(args.build) if args.lighthouse_n > 0 else None
    audited = {}

    def download(build):
        """What a browser downloads for the page (the page, its scripts, numora.wasm and its pictures,
        as this build or an older one names them), each file gzipped as a server sends it."""
        shipped = [n for n in ("index.html", "page.js", "numora.js", "numora.wasm", "beep.js", "entrybox.js", "sheetview.js",
                               "record.js", "window.js", "progress-link.js", "flower.svg", "warning.svg")
                   if os.path.exists(os.path.join(build, n))]
        return shipped, sum(len(gzip.compress(open(os.path.join(build, n), "rb").read(), 9)) for n in shipped)

    def link(build, into):
        os.makedirs(into, exist_ok=True)
        for name in os.listdir(build):
            if os.path.isfile(os.path.join(build, name)):
                os.symlink(os.path.abspath(os.path.join(build, name)), os.path.join(into, name))

    folder = tempfile.mkdtemp(prefix="numora-web-bench-")
    link(args.build, folder)
    shutil.copy(os.path.join(here, "web-reference.html"), folder)
    shutil.copy(os.path.join(here, "web-input-reference.html"), folder)
    # The page's HTML and CSS alone, its scripts stripped: what its first paint costs without them.
    page = open(os.path.join(args.build, "index.html")).read()
    alone = re.sub(r"<script[^>]*>[\s\S]*?</script>\n?", "", page)
    open(os.path.join(folder, "html-alone.html"), "w").write(alone)
    # The parts' shares: the HTML alone without its sheet, and the reference with a text input.
    open(os.path.join(folder, "html-no-sheet.html"), "w").write(re.sub(r"<table[\s\S]*?</table>", "", alone))
    reference = open(os.path.join(here, "web-reference.html")).read()
    open(os.path.join(folder, "reference-input.html"), "w").write(reference.replace(
        "</span></div>", "</span><input type=\"text\" aria-label=\"Answer\" style=\"position: absolute; "
        "left: 360px; top: 328px; width: 33px; height: 25px\"></div>"))
    # The first-paint runs: Numora, its baseline, its HTML alone and the reference, interleaved.
    runs = [("numora", NUMORA)]
    if args.baseline:
        link(args.baseline, os.path.join(folder, "baseline"))
        runs.append(("baseline", ("baseline/" + NUMORA[0], NUMORA[1])))
    loaded = "document.readyState === 'complete'"
    parts = {"html alone": ("html-alone.html", loaded), "html without the sheet": ("html-no-sheet.html", loaded),
             "reference with an input": ("reference-input.html", loaded)}
    runs += list(parts.items()) + [("reference", REFERENCE)]
    bench = Bench(folder)
    try:
        for which, (page, ready) in runs:
            bench.first_paint(page, ready, which not in parts)  # warm-up
        paints = {which: [] for which, _ in runs}
        ready_at = {which: [] for which, _ in runs}
        answered_at = {which: [] for which, _ in runs}
        for _ in range(args.n):
            for which, (page, ready) in runs:
                paint, interactive, answered = bench.first_paint(page, ready, which not in parts)
                paints[which].append(paint)
                ready_at[which].append(interactive)
                answered_at[which].append(answered)
        # The reference takes keys when it has parsed: its first answer.
        answered_at["reference"] = ready_at["reference"]

        bench.open(*NUMORA)
        b = bench.browser
        b.send("Input.dispatchKeyEvent", type="keyDown", key="Enter", code="Enter", windowsVirtualKeyCode=13, text="\r")
        b.send("Input.dispatchKeyEvent", type="keyUp", key="Enter", code="Enter", windowsVirtualKeyCode=13)
        b.wait_for("__t.focused() === 'entry'", 5)
        b.evaluate("__probe.keys.length = 0")
        numora_keys = bench.keys(args.keys)
        pasted = bench.paste(args.paste_kb, args.paste_n)
        big_pasted = bench.paste(args.big_paste_kb, args.big_paste_n) if pasted is not None else None
        bench.open(*INPUT_REFERENCE)
        input_pasted = bench.paste(args.paste_kb, args.paste_n)
        bench.open(*REFERENCE)
        reference_keys = bench.keys(args.keys)

        idle = {"numora": [], "reference": []}
        for _ in range(args.idle_n):
            bench.open(*NUMORA)
            b.send("Input.dispatchKeyEvent", type="keyDown", key="Enter", code="Enter", windowsVirtualKeyCode=13, text="\r")
            b.send("Input.dispatchKeyEvent", type="keyUp", key="Enter", code="Enter", windowsVirtualKeyCode=13)
            b.wait_for("__t.seconds() === '1'", 5)
            b.evaluate("__t.byText('button', 'Stop').click()")
            idle["numora"].append(bench.idle(args.idle_s))
            bench.open(*REFERENCE)
            idle["reference"].append(bench.idle(args.idle_s))

        audited = {which: [lighthouse(cli, bench.server.url + page) for _ in range(args.lighthouse_n)]
                   for which, (page, _) in runs[:2 if args.baseline else 1]}
    finally:
        bench.close()
        shutil.rmtree(folder, ignore_errors=True)

    version = "Chromium (Debian)"
    print("Numora's page against a page with one label, %s, headless; medians [min–max]" % version)
    print()
    print("| figure | Numora | reference | ratio |")
    print("|---|---|---|---|")
    def ratio_row(label, figures, which):
        pairs = [a / b for a, b in zip(figures[which], figures["reference"])]
        print("| %s | %s | %s | %.2f (pairs: %.2f [%.2f–%.2f]) |" % (
            label, median_range(figures[which]), median_range(figures["reference"]),
            statistics.median(figures[which]) / statistics.median(figures["reference"]),
            statistics.median(pairs), min(pairs), max(pairs)))

    baseline = " (%s)" % args.baseline if args.baseline else ""
    ratio_row("navigation to first paint, ms (goal: ratio ≤ 1.2)", paints, "numora")
    if args.baseline:
        ratio_row("the same, the baseline%s" % baseline, paints, "baseline")
    ratio_row("the same, Numora's HTML alone (its scripts stripped)", paints, "html alone")
    ratio_row("the same, Numora's HTML alone without its sheet", paints, "html without the sheet")
    ratio_row("the same, the reference with one text input beside its label", paints, "reference with an input")
    ratio_row("navigation to interactive (the page takes keys), ms (goal: ratio ≤ 1.5)", ready_at, "numora")
    if args.baseline:
        ratio_row("the same, the baseline%s" % baseline, ready_at, "baseline")
    ratio_row("navigation to the core's first answer (Start focused by the core), ms", answered_at, "numora")
    if args.baseline:
        ratio_row("the same, the baseline%s" % baseline, answered_at, "baseline")
    for which, build in (("", args.build), (", the baseline", args.baseline)):
        if build:
            files, size = download(build)
            print("| download, gzipped%s: %s | %.1f KB (goal ≤ 250) | | |" % (which, ", ".join(files), size / 1024))
    print("| key to the changed cell (DOM), ms | %s | %s | |" % (median_range(numora_keys[0]), median_range(reference_keys[0])))
    print("| key to the repainted cell, ms | %s | %s | |" % (median_range(numora_keys[1]), median_range(reference_keys[1])))
    def shown(result, i):
        return "the page stopped" if result is None else median_range(result[i])

    print("| paste of %d KiB to the repainted cell, ms (goal < 100; reference: the browser's own input) | %s | %s | |" % (
        args.paste_kb, shown(pasted, 0), shown(input_pasted, 0)))
    print("| the key after it to the repainted cell, ms (goal < 16) | %s | %s | |" % (shown(pasted, 1), shown(input_pasted, 1)))
    print("| paste of %d KiB to the repainted cell, ms | %s | | |" % (args.big_paste_kb, shown(big_pasted, 0)))
    print("| the key after it to the repainted cell, ms | %s | | |" % shown(big_pasted, 1))
    for i, label in enumerate(["page main-thread task time", "all Chromium processes' CPU time"]):
        print("| idle %g s, clock stopped: %s, ms | %s | %s | |" % (
            args.idle_s, label, median_range([r[i] for r in idle["numora"]]), median_range([r[i] for r in idle["reference"]])))
    print("| idle %g s, clock stopped: timeouts armed | %s | %s | |" % (
        args.idle_s, median_range([r[2] for r in idle["numora"]]), median_range([r[2] for r in idle["reference"]])))
    for which, runs_of in audited.items():
        for name in LIGHTHOUSE_CATEGORIES:
            print("| Lighthouse %s %s%s, score (goal ≥ 95) | %s | | |" % (
                LIGHTHOUSE_VERSION, name, ", the baseline" if which == "baseline" else "",
                median_range([scores[name] for scores, _ in runs_of])))
    for which, runs_of in audited.items():
        lost = {key: title for _, audits in runs_of for key, title in audits.items()}
        if lost:
            print()
            print("Lighthouse's audits that cost points%s: %s" % (", the baseline" if which == "baseline" else "",
                  "; ".join("%s (%s)" % (title, key) for key, title in sorted(lost.items()))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
