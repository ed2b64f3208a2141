#!/usr/bin/python3
"""Numora's page in Debian's headless Chromium, driven over the DevTools protocol with real
input events (Input.dispatchKeyEvent, Input.dispatchMouseEvent) and read back from the DOM, from
screenshots and from the accessibility tree, as a player and a screen reader read it. The digits
of each drill are read off the sheet, as a player reads them.

Usage: page_test.py BUILD_FOLDER (the folder that `make web` fills). Prints PASS or FAIL per
check and ends with "N passed, M failed"."""

import base64
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, ProtocolError, Server  # noqa: E402
from png import Image  # noqa: E402

PATIENCE = 30  # seconds that a page waits for what it expects, on a busy machine of two cores
HARNESS = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness.js")).read()

passed = failed = 0


def check(what, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print("PASS", what)
    else:
        failed += 1
        print("FAIL", what, ("(%s)" % (detail,)) if detail != "" else "")
    return ok


def px(twips):
    """Twips to CSS pixels, rounded to the nearest: 15 twips to the pixel."""
    return (twips * 96 + 720) // 1440


# The window as designed, in twips from the container's corner: what each control is called on
# screen, the element it is, its place and size, and its font (size in points, bold).
FRAME = (120, 240)
DESIGN = [
    ("Start", "button", (240, 2160, 1092, 372), None, (10.8, False)),
    ("Stop", "button", (240, 2880, 1092, 372), None, (10.8, False)),
    ("Exit", "button", (240, 3600, 1092, 372), None, (10.8, False)),
    ("Option", "fieldset", (120, 240, 1212, 1452), None, (10.8, False)),
    ("Short", "label", (120, 360, 972, 252), FRAME, (10.8, False)),
    ("Middle", "label", (120, 720, 972, 252), FRAME, (10.8, False)),
    ("Long", "label", (120, 1080, 972, 252), FRAME, (10.8, False)),
    ("Ver1.0", "span", (6960, 0, 612, 252), None, (9, False)),
    ("Ans.", "label", (4560, 4920, 612, 372), None, (13.8, True)),
    ("Pass", "span", (1560, 4920, 852, 372), None, (18, True)),
    ("sec", "span", (3480, 5040, 612, 252), None, (13.8, False)),
]
ENTRY = (5400, 4920, 492, 372)
SIGN = (6120, 4920, 492, 432)
SECONDS = (2760, 4920, 732, 492)
GRID = (1560, 360, 5604)


def expected_rect(twips, container=None):
    left, top, width, height = twips
    x0, y0 = (px(container[0]), px(container[1])) if container else (0, 0)
    return [x0 + px(left), y0 + px(top), px(width), px(height)]


KEYS = {
    "Enter": dict(key="Enter", code="Enter", windowsVirtualKeyCode=13, text="\r"),
    "NumpadEnter": dict(key="Enter", code="NumpadEnter", windowsVirtualKeyCode=13, text="\r", location=3),
    "Tab": dict(key="Tab", code="Tab", windowsVirtualKeyCode=9),
    "Backspace": dict(key="Backspace", code="Backspace", windowsVirtualKeyCode=8),
    "Space": dict(key=" ", code="Space", windowsVirtualKeyCode=32, text=" "),
    "ArrowDown": dict(key="ArrowDown", code="ArrowDown", windowsVirtualKeyCode=40),
    "ArrowUp": dict(key="ArrowUp", code="ArrowUp", windowsVirtualKeyCode=38),
    "PageDown": dict(key="PageDown", code="PageDown", windowsVirtualKeyCode=34),
    "End": dict(key="End", code="End", windowsVirtualKeyCode=35),
    # The keypad with Num Lock off: its 3 is Page Down, its 2 the Down arrow.
    "Numpad3-off": dict(key="PageDown", code="Numpad3", windowsVirtualKeyCode=34, location=3),
    "Numpad2-off": dict(key="ArrowDown", code="Numpad2", windowsVirtualKeyCode=40, location=3),
}
for d in "0123456789":
    KEYS[d] = dict(key=d, code="Digit" + d, windowsVirtualKeyCode=48 + int(d), text=d)
    KEYS["Numpad" + d] = dict(key=d, code="Numpad" + d, windowsVirtualKeyCode=96 + int(d), text=d, location=3)
for c in "abcdefghijklmnopqrstuvwxyz":
    KEYS[c] = dict(key=c, code="Key" + c.upper(), windowsVirtualKeyCode=ord(c.upper()), text=c)
KEYS[" "] = KEYS["Space"]
SHIFT, CTRL = 8, 2  # the protocol's modifier bits


class Page:
    """One Chromium showing Numora's page."""

    def __init__(self, server, width=640, height=480):
        self.server = server
        self.browser = Browser(width, height)
        b = self.browser
        b.send("Page.enable")
        b.send("Runtime.enable")
        b.send("Page.addScriptToEvaluateOnNewDocument", source=HARNESS)
        # A view of exactly this many CSS pixels (a headless window's own view is smaller).
        b.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1, mobile=False)
        self.load()

    def load(self):
        # The document on screen is marked, so that the wait sees the new one and not the old.
        self.browser.evaluate("window.__replaced = true")
        self.browser.send("Page.navigate", url=self.server.url + "index.html")
        if not self.browser.wait_for("!window.__replaced && window.__t && __t.byText('button', 'Start')"
                                     " && __t.focused() === 'Start'", 30):
            raise ProtocolError("the window did not open with the focus on Start")

    def close(self):
        self.browser.close()

    def js(self, expression):
        return self.browser.evaluate(expression)

    def wait(self, expression, timeout=None):
        """The expression's value once it is truthy, or None after a deadline sized for a busy
        machine of two cores (a shorter `timeout` asked for is taken as the least one)."""
        return self.browser.wait_for(expression, max(timeout or 0, PATIENCE))

    def key(self, name, modifiers=0):
        keyinfo = dict(KEYS[name])
        kind = "keyDown" if "text" in keyinfo else "rawKeyDown"
        if modifiers & (CTRL | 4):
            keyinfo.pop("text", None)
            kind = "rawKeyDown"
        extra = keyinfo.pop("commands", None)
        b = self.browser
        b.send("Input.dispatchKeyEvent", type=kind, modifiers=modifiers, **keyinfo, **({"commands": extra} if extra else {}))
        keyinfo.pop("text", None)
        b.send("Input.dispatchKeyEvent", type="keyUp", modifiers=modifiers, **keyinfo)

    def type(self, text, keypad=False):
        for c in text:
            self.key(("Numpad" + c) if keypad and c.isdigit() else c)

    def click_at(self, x, y):
        b = self.browser
        b.send("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        b.send("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", clickCount=1)
        b.send("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", clickCount=1)

    def click(self, selector, text):
        centre = self.js("__t.centre(__t.byText(%r, %r))" % (selector, text))
        self.click_at(*centre)

    def click_cell(self, row, col):
        centre = self.js("__t.centre(document.querySelectorAll('#numora tr')[%d].children[%d])" % (row, col))
        self.click_at(*centre)

    def sheet(self):
        return self.js("__t.sheet()")

    def digits(self):
        """The drawn digits, read off the sheet's headers: the columns', then the rows'."""
        sheet = self.sheet()
        return [int(t) for t in sheet[0][1:]], [int(r[0]) for r in sheet[1:]]

    def screenshot(self):
        data = self.browser.send("Page.captureScreenshot", format="png")["data"]
        return Image(base64.b64decode(data))

    def ax_nodes(self):
        self.browser.send("Accessibility.enable")
        return [n for n in self.browser.send("Accessibility.getFullAXTree")["nodes"] if not n.get("ignored")]


def rgb(colour, over=(255, 255, 255)):
    """A computed CSS colour as the screen shows it, a translucent one over `over`."""
    values = [float(v) for v in colour[colour.index("(") + 1:-1].split(",")]
    alpha = values[3] if len(values) == 4 else 1.0
    return tuple(round(values[i] * alpha + over[i] * (1 - alpha)) for i in range(3))


def near(a, b, tolerance=2):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def prop(node, name):
    """A property's value: a plain value, or for a relation its related nodes."""
    for p in node.get("properties", []):
        if p["name"] == name:
            value = p["value"]
            return value.get("relatedNodes") if "relatedNodes" in value else value.get("value")
    return None


def role(node):
    return node.get("role", {}).get("value")


def name(node):
    return node.get("name", {}).get("value", "")


# ---- The tests ----


def test_launch(page):
    """The window as it opens: the title and icon, every control at its place with its font,
    the design state, and the colours of the sheet."""
    check("the page's title is Numora", page.js("document.title") == "Numora")
    icon = page.js("document.querySelector('link[rel=icon]').href")
    check("the flower is the page's icon", icon.endswith("/flower.svg"), icon)
    status = page.browser.evaluate("fetch(%r).then(r => r.status + ' ' + r.headers.get('content-type'))" % icon, True)
    check("the icon is served as SVG", status == "200 image/svg+xml", status)

    size = page.js("__t.rect(document.getElementById('numora'))")
    check("the window is 7656 x 5592 twips, %d x %d CSS pixels" % (px(7656), px(5592)),
          size[2:] == [px(7656), px(5592)], size)
    for caption, tag, twips, container, (points, bold) in DESIGN:
        # A frame is found by its legend, anything else by its text.
        find = ("__t.byText('legend', %r).parentElement" if tag == "fieldset" else "__t.byText(%r, %%r)" % tag) % caption
        got = page.js("""(() => { const e = %s; if (!e) return null;
            const s = getComputedStyle(e); return [__t.rect(e), s.fontSize, s.fontWeight, s.fontFamily]; })()""" % find)
        if got is None:
            check("%s is on the page" % caption, False)
            continue
        rect, size_css, weight, family = got
        want = expected_rect(twips, container)
        check("%s at %s CSS pixels" % (caption, want), [round(v, 3) for v in rect] == want, rect)
        want_size = "%gpx" % round(points * 4 / 3, 4)
        check("%s in Arial %g pt%s" % (caption, points, " bold" if bold else ""),
              size_css == want_size and weight == ("700" if bold else "400")
              and family == 'Arial, "Liberation Sans", sans-serif', (size_css, weight, family))
    entry = page.js("__t.rect(__t.entry())")
    check("the entry box at %s" % expected_rect(ENTRY), entry == expected_rect(ENTRY), entry)
    grid = page.js("__t.rect(document.querySelector('#numora table'))")
    want = [px(GRID[0]), px(GRID[1]), px(GRID[2]), px(1600)]
    check("the sheet at %s: 1600 twips high for the short sheet" % want, grid == want, grid)
    cell = page.js("__t.rect(document.querySelectorAll('#numora tr')[2].children[3])")
    want = [px(GRID[0]) + px(1500), px(GRID[1]) + px(800), px(2000) - px(1500), px(1200) - px(800)]
    check("the cell of row 2, column 3 at %s" % want, cell == want, cell)

    # The face that the browser draws the window in: Arial, or its metric twin.
    b = page.browser
    b.send("DOM.enable")
    b.send("CSS.enable")
    root = b.send("DOM.getDocument")["root"]["nodeId"]
    node = b.send("DOM.querySelector", nodeId=root, selector="#numora button")["nodeId"]
    fonts = [f["familyName"] for f in b.send("CSS.getPlatformFontsForNode", nodeId=node)["fonts"]]
    check("the buttons are drawn in Arial or Liberation Sans", fonts and fonts[0] in ("Arial", "Liberation Sans"), fonts)

    state = page.js("""({focus: __t.focused(), checked: __t.checked(), entry: __t.entry().value,
        seconds: __t.seconds(), sign: __t.shown(document.querySelector('#numora img')),
        selected: __t.selected(), scroll: [scrollX, scrollY]})""")
    check("at launch the focus is on Start, Short is chosen, the entry box is empty, the seconds "
          "and the warning sign are hidden, the first answer cell is selected",
          state == {"focus": "Start", "checked": "Short", "entry": "", "seconds": None, "sign": False,
                    "selected": [[1, 1]], "scroll": [0, 0]}, state)
    sheet = page.sheet()
    want = [[""] + [str(i) for i in range(1, 11)]] + [[str(r)] + [""] * 10 for r in (1, 2, 3)]
    check("the sheet reads 1 to 10 across and 1 to 3 down, the answer cells empty", sheet == want, sheet)

    colours = page.js("""(() => { const cells = document.querySelectorAll('#numora tr');
        // A cell's colour is painted over the canvas: the colour is the image, the canvas behind.
        const look = (e) => { const s = getComputedStyle(e);
            return [s.backgroundImage.replace(/^linear-gradient\((rgba?\([^)]*\)).*$/, '$1'), s.color, s.borderRightColor]; };
        return { window: getComputedStyle(document.getElementById('numora')).backgroundColor,
            header: look(cells[0].children[4]), current: look(cells[1].children[1]), answer: look(cells[2].children[2]),
            beyond: getComputedStyle(document.querySelector('#numora table')).backgroundColor,
            face: __t.resolve('ButtonFace'), buttonText: __t.resolve('ButtonText'), canvas: __t.resolve('Canvas'),
            canvasText: __t.resolve('CanvasText'), highlight: __t.resolve('Highlight'),
            highlightText: __t.resolve('HighlightText') }; })()""")
    check("the window's face is the system's button face", colours["window"] == colours["face"], colours)
    check("header cells in the button colours with black lines",
          colours["header"] == [colours["face"], colours["buttonText"], "rgb(0, 0, 0)"], colours["header"])
    check("answer cells in the canvas colours with light grey lines",
          colours["answer"] == [colours["canvas"], colours["canvasText"], "rgb(192, 192, 192)"], colours["answer"])
    check("the current cell in the highlight colours",
          colours["current"][:2] == [colours["highlight"], colours["highlightText"]], colours["current"])
    check("dark grey beyond the last column", colours["beyond"] == "rgb(128, 128, 128)", colours["beyond"])

    # As drawn: the screenshot shows the highlighted cell and the grey where the design puts them.
    image = page.screenshot()
    highlight = rgb(colours["highlight"], rgb(colours["canvas"]))
    x, y = px(GRID[0]) + px(500) + 16, px(GRID[1]) + px(400) + 13
    check("the screenshot shows the highlight %s at %d,%d" % (highlight, x, y), near(image.pixel(x, y), highlight),
          image.pixel(x, y))
    gx = px(GRID[0]) + px(5500) + 3
    check("the screenshot shows grey beyond the last column at %d,%d" % (gx, y), image.pixel(gx, y) == (128, 128, 128),
          image.pixel(gx, y))


def test_zoom_and_dark(server):
    """At a zoom of 200 % every control keeps its place in CSS pixels and the screenshot scales
    with it; in a dark scheme the system colours follow."""
    page = Page(server)
    try:
        light = page.js("[getComputedStyle(document.getElementById('numora')).backgroundColor, __t.resolve('Canvas')]")
        b = page.browser
        b.send("Emulation.setDeviceMetricsOverride", width=640, height=480, deviceScaleFactor=2, mobile=False)
        rects = page.js("['Start', 'Stop', 'Exit'].map((t) => __t.rect(__t.byText('button', t)))")
        want = [expected_rect(d[2]) for d in DESIGN[:3]]
        check("at 200 % the buttons keep their places in CSS pixels", rects == want, rects)
        image = page.screenshot()
        highlight = rgb(page.js("__t.resolve('Highlight')"), rgb(page.js("__t.resolve('Canvas')")))
        x, y = 2 * (px(GRID[0]) + px(500) + 16), 2 * (px(GRID[1]) + px(400) + 13)
        check("at 200 %% the screenshot is %d pixels wide and shows the highlight at %d,%d" % (1280, x, y),
              image.width == 1280 and near(image.pixel(x, y), highlight), (image.width, image.pixel(x, y)))
        b.send("Emulation.setDeviceMetricsOverride", width=640, height=480, deviceScaleFactor=1, mobile=False)
        b.send("Emulation.setEmulatedMedia", features=[{"name": "prefers-color-scheme", "value": "dark"}])
        dark = page.js("[getComputedStyle(document.getElementById('numora')).backgroundColor, __t.resolve('Canvas'),"
                       " getComputedStyle(document.querySelectorAll('#numora tr')[2].children[2]).backgroundColor]")

        def lightness(colour):
            return sum(int(v) for v in colour[colour.index("(") + 1:-1].split(",")[:3]) / 3

        check("in a dark scheme the window's face and the answer cells turn dark",
              lightness(dark[0]) < 128 < lightness(light[0]) and dark[2] == dark[1] and lightness(dark[1]) < 64,
              (light, dark))
    finally:
        page.close()


def test_accessibility(page, moved_to=None):
    """The accessibility tree: a grid named Sheet with its column and row headers, one selected
    answer cell that the entry box names as its active descendant, the buttons, the options in
    their group."""
    nodes = page.ax_nodes()
    by_role = {}
    for n in nodes:
        by_role.setdefault(role(n), []).append(n)
    grids = [n for n in by_role.get("grid", []) if name(n) == "Sheet"]
    check("the sheet is a grid named Sheet", len(grids) == 1, [name(n) for n in by_role.get("grid", [])])
    headers = [name(n) for n in by_role.get("columnheader", [])]
    check("its column headers are the corner and 1 to 10", headers == [""] + [str(i) for i in range(1, 11)], headers)
    rows = [name(n) for n in by_role.get("rowheader", [])]
    check("its row headers are 1 to 3", rows == ["1", "2", "3"], rows)
    cells = by_role.get("gridcell", [])
    selected = [n for n in cells if prop(n, "selected")]
    check("30 answer cells, one of them selected", len(cells) == 30 and len(selected) == 1, (len(cells), len(selected)))
    entries = [n for n in by_role.get("textbox", [])]
    check("the entry box is named Ans.", [name(n) for n in entries] == ["Ans."], [name(n) for n in entries])
    if entries and selected:
        active = prop(entries[0], "activedescendant")
        related = active and active[0].get("backendDOMNodeId")
        check("the entry box's active descendant is the selected cell",
              related == selected[0].get("backendDOMNodeId"), active)
    buttons = [name(n) for n in by_role.get("button", [])]
    check("the buttons Start, Stop and Exit", sorted(buttons) == ["Exit", "Start", "Stop"], buttons)
    radios = [(name(n), prop(n, "checked")) for n in by_role.get("radio", [])]
    check("the options Short (checked), Middle and Long",
          radios == [("Short", "true"), ("Middle", "false"), ("Long", "false")], radios)
    groups = [name(n) for n in by_role.get("group", [])]
    check("the options lie in the group Option", "Option" in groups, groups)
    texts = {name(n) for n in by_role.get("StaticText", [])}
    check("the labels Pass, sec and Ver1.0 are read", {"Pass", "sec", "Ver1.0"} <= texts, sorted(texts))


def test_short_sheet(page):
    """A whole short sheet typed with real keys: the main keyboard and the keypad, Enter and the
    keypad's Enter in turn. Each right answer stays in its cell and moves the cursor on; after
    the last one the clock stops and the cursor is back on the first cell."""
    page.key("Enter")  # the focus is on Start
    check("Enter on Start begins a drill: the focus goes to the entry box, the seconds show",
          page.wait("__t.focused() === 'entry' && __t.seconds() !== null"), page.js("__t.focused()"))
    cols, rows = page.digits()
    check("Start draws ten column digits and three row digits from 1 to 9",
          len(cols) == 10 and len(rows) == 3 and all(1 <= d <= 9 for d in cols + rows), (cols, rows))
    walked = True
    for r in range(3):
        for c in range(10):
            keypad = (r * 10 + c) % 2 == 1
            page.type(str(rows[r] + cols[c]), keypad=keypad)
            page.key("NumpadEnter" if keypad else "Enter")
            after = page.js("__t.selected()")
            if r == 0 and c == 0:
                said = page.js("document.querySelector('#numora [aria-live]').textContent")
                want = "Correct. Row 1, column 2: %d plus %d." % (rows[0], cols[1])
                check("after the first right answer the live region says %r" % want, said == want, said)
                task = page.js("document.querySelectorAll('#numora tr')[1].children[2].getAttribute('aria-description')")
                check("the next cell describes its task", task == "row 1, column 2: %d plus %d" % (rows[0], cols[1]), task)
            nxt = [[r + 1, c + 2]] if c < 9 else [[r + 2, 1]] if r < 2 else [[1, 1]]
            if after != nxt:
                walked = check("the right answer in row %d, column %d moves the cursor to %s" % (r + 1, c + 1, nxt),
                               False, after)
                break
        if not walked:
            break
    if walked:
        check("each of the 30 right answers moved the cursor on, the last back to the first cell", True)
    sheet = page.sheet()
    want = [[str(rows[r] + cols[c]) for c in range(10)] for r in range(3)]
    check("the sheet holds the 30 sums", [row[1:] for row in sheet[1:]] == want, sheet)
    stopped = page.js("__t.seconds()")
    pending = page.js("__timeouts.pending.size")
    time.sleep(1.3)
    check("after the last answer the clock stands (%s s) and no timeout is armed" % stopped,
          page.js("__t.seconds()") == stopped and pending == 0, (page.js("__t.seconds()"), pending))
    check("the focus stays in the entry box", page.js("__t.focused()") == "entry")


def test_refused_and_wrong(page):
    """A letter is refused and a wrong answer wiped, each with the warning sign and a tone that
    the key's user gesture started."""
    page.load()
    page.key("Enter")
    page.wait("__t.focused() === 'entry'")
    cols, rows = page.digits()
    tones = page.js("__tones.length")
    page.key("x")
    state = page.js("({entry: __t.entry().value, cell: __t.sheet()[1][1], sign: __t.shown(document.querySelector('#numora img'))})")
    check("a letter is refused: nothing in the entry box or the cell, the warning sign shows",
          state == {"entry": "", "cell": "", "sign": True}, state)
    sign = page.js("[__t.rect(document.querySelector('#numora img').parentElement), __t.rect(document.querySelector('#numora img'))]")
    box = expected_rect(SIGN)
    check("the sign's box at %s, the sign drawn 32 x 32 from its corner and cut off by it" % box,
          sign[0] == box and sign[1][:2] == box[:2] and sign[1][2:] == [32, 32], sign)
    ax = [n for n in page.ax_nodes() if role(n) == "image"]
    check("the shown sign is an image named by its meaning: Digits only", [name(n) for n in ax] == ["Digits only"],
          [name(n) for n in ax])
    said = page.js("document.querySelector('#numora [aria-live]').textContent")
    check("the live region tells the player: Digits only", said.startswith("Digits only"), said)
    tone = page.js("__tones.slice(%d)" % tones)
    check("the refused key started one tone, in the key's user gesture, with the audio running",
          len(tone) == 1 and tone[0]["gesture"] and tone[0]["state"] == "running", tone)

    wrong = rows[0] + cols[0] + 1
    page.type(str(wrong))
    check("the entry shows in the current cell as it is typed", page.js("__t.sheet()[1][1]") == str(wrong))
    page.key("Enter")
    state = page.js("({entry: __t.entry().value, cell: __t.sheet()[1][1], selected: __t.selected(),"
                    " sign: __t.shown(document.querySelector('#numora img')), tones: __tones.length})")
    check("a wrong answer (%d) is wiped from the entry box and the cell, the cursor stays, the sign shows" % wrong,
          state["entry"] == "" and state["cell"] == "" and state["selected"] == [[1, 1]] and state["sign"], state)
    check("the wrong answer started a tone", state["tones"] == tones + 2, state["tones"])
    page.type(str(rows[0] + cols[0]))
    page.key("Enter")
    state = page.js("({selected: __t.selected(), sign: __t.shown(document.querySelector('#numora img'))})")
    check("the right answer then moves on and hides the sign", state == {"selected": [[1, 2]], "sign": False}, state)

    # Backspace and Escape pass the filter (the control codes do); Delete types nothing.
    page.type("12")
    page.key("Backspace")
    check("Backspace takes the last digit back, in the cell too", page.js("[__t.entry().value, __t.sheet()[1][2]]") == ["1", "1"])
    tones = page.js("__tones.length")
    page.type(" ")
    check("a space is refused with a tone", page.js("[__t.entry().value, __tones.length]") == ["1", tones + 1])


def test_keys_paste_and_ime(page):
    """The keypad's digits type digits, a paste is mirrored into the cell like typing, and
    composed text from an input method is refused."""
    page.load()
    page.key("Enter")
    page.wait("__t.focused() === 'entry'")
    page.type("47", keypad=True)
    check("keypad digits type digits into the entry box and the cell", page.js("[__t.entry().value, __t.sheet()[1][1]]") == ["47", "47"])
    page.key("Backspace")
    page.key("Backspace")

    b = page.browser
    b.send("Browser.grantPermissions", permissions=["clipboardReadWrite", "clipboardSanitizedWrite"],
           origin=page.server.url.rstrip("/"))
    b.evaluate("navigator.clipboard.writeText('35')", True)
    b.send("Input.dispatchKeyEvent", type="rawKeyDown", modifiers=CTRL, key="v", code="KeyV",
           windowsVirtualKeyCode=86, commands=["paste"])
    b.send("Input.dispatchKeyEvent", type="keyUp", modifiers=CTRL, key="v", code="KeyV", windowsVirtualKeyCode=86)
    check("Ctrl+V pastes 35, and the cell mirrors it", page.wait("__t.sheet()[1][1] === '35'", 3),
          page.js("[__t.entry().value, __t.sheet()[1][1]]"))
    b.send("Input.dispatchKeyEvent", type="rawKeyDown", modifiers=CTRL, key="a", code="KeyA",
           windowsVirtualKeyCode=65, commands=["selectAll"])
    b.send("Input.dispatchKeyEvent", type="keyUp", modifiers=CTRL, key="a", code="KeyA", windowsVirtualKeyCode=65)
    page.key("Backspace")
    check("Ctrl+A and Backspace empty the box and the cell", page.js("[__t.entry().value, __t.sheet()[1][1]]") == ["", ""])

    tones = page.js("__tones.length")
    b.send("Input.imeSetComposition", text="\uff17", selectionStart=1, selectionEnd=1)
    composing = page.js("__t.sheet()[1][1]")
    b.send("Input.insertText", text="\uff17")
    time.sleep(0.1)
    state = page.js("[__t.entry().value, __t.sheet()[1][1]]")
    check("text composed by an input method never reaches the cell and is taken out of the box",
          composing == "" and state == ["", ""], (composing, state))
    page.type("1")
    check("after the composition the keys type again", page.js("[__t.entry().value, __t.sheet()[1][1]]") == ["1", "1"])
    check("the composition beeped nothing", page.js("__tones.length") == tones)


def test_no_scroll(server):
    """In a view a little shorter than the window, so that the page could scroll, no key of the
    drill scrolls or zooms it: digits, the keypad's digits and Enter, the keypad's keys with Num
    Lock off, Page Down, Space on a button, the arrows on a button and in the entry box."""
    page = Page(server)
    try:
        b = page.browser
        b.send("Emulation.setDeviceMetricsOverride", width=640, height=360, deviceScaleFactor=1, mobile=False)
        scrollable = page.js("document.documentElement.scrollHeight - innerHeight")
        check("the page can scroll (%s px)" % scrollable, scrollable and scrollable > 0)
        page.key("ArrowDown")  # on Start
        page.key("PageDown")
        page.key("End")
        page.key("Numpad3-off")
        page.key("Enter")
        page.wait("__t.focused() === 'entry'")
        for name in ["4", "Numpad2", "Numpad3-off", "Numpad2-off", "PageDown", "ArrowDown", "End", "NumpadEnter", "9", "Enter"]:
            page.key(name)
        page.click("button", "Stop")
        page.key("Space")
        page.key("ArrowDown")
        state = page.js("[scrollX, scrollY, visualViewport.scale]")
        check("no key scrolled or zoomed the page", state == [0, 0, 1], state)
        # With the entry box below the view the browser would scroll its caret into view as
        # digits are typed; the page stays with the sheet, which shows the entry too.
        b.send("Emulation.setDeviceMetricsOverride", width=640, height=300, deviceScaleFactor=1, mobile=False)
        page.click("button", "Start")
        page.wait("__t.focused() === 'entry'")
        page.type("12")
        page.type("34", keypad=True)
        time.sleep(0.4)
        state = page.js("[scrollY, __t.entry().value, __t.sheet()[1][1]]")
        check("digits typed into the entry box below the view leave the page where it is", state == [0, "1234", "1234"], state)
    finally:
        page.close()


def test_tab_order(page):
    """Tab follows the tab indices, the grid hands the focus on to the entry box, Shift+Tab from
    the entry box comes straight back to it, and Down on the selected option chooses the next."""
    page.load()
    order = []
    for _ in range(5):
        page.key("Tab")
        order.append(page.js("__t.focused()"))
    check("Tab from Start: Exit, Stop, the entry box (through the grid), Short, Start",
          order == ["Exit", "Stop", "entry", "Short", "Start"], order)
    page.key("Tab")
    page.key("Tab")
    page.key("Tab")
    page.key("Tab", SHIFT)
    check("Shift+Tab from the entry box lands on the grid, which hands the focus back",
          page.js("__t.focused()") == "entry", page.js("__t.focused()"))
    page.key("Tab")
    page.key("ArrowDown")
    state = page.js("[__t.focused(), __t.checked(), __t.sheet().length]")
    check("Down on Short chooses Middle: the sheet has five rows", state == ["Middle", "Middle", 6], state)
    page.click_cell(2, 4)
    state = page.js("[__t.focused(), __t.selected()]")
    check("a click on the cell of row 2, column 4 selects it; the focus goes to the entry box",
          state == ["entry", [[2, 4]]], state)


def test_length_mid_drill(page):
    """A change of length during a drill reshapes the sheet, keeps the answers and the drawn
    digits, and leaves the clock running."""
    page.load()
    page.key("Enter")
    page.wait("__t.focused() === 'entry'")
    cols, rows = page.digits()
    for c in range(2):
        page.type(str(rows[0] + cols[c]))
        page.key("Enter")
    page.click("label", "Long")
    page.wait("__t.sheet().length === 11", 2)
    sheet = page.sheet()
    height = page.js("__t.rect(document.querySelector('#numora table'))[3]")
    check("Long during a drill: 11 rows, 4400 twips high (%d px), the two answers kept" % px(4400),
          len(sheet) == 11 and height == px(4400) and sheet[1][1:3] == [str(rows[0] + cols[0]), str(rows[0] + cols[1])],
          (len(sheet), height, sheet[1]))
    check("the layout numbers the headers again", sheet[0][1:] == [str(i) for i in range(1, 11)]
          and [r[0] for r in sheet[1:]] == [str(i) for i in range(1, 11)], sheet)
    before = page.js("__t.seconds()")
    ticked = page.wait("__t.seconds() !== %r && __t.seconds() !== ''" % before, 3)
    check("the clock runs on after the change (%s s, then %s s)" % (before, page.js("__t.seconds()")), ticked)
    page.click("label", "Short")
    page.wait("__t.sheet().length === 4", 2)
    sheet = page.sheet()
    check("Short again: four rows, the answers still there", len(sheet) == 4 and sheet[1][1] == str(rows[0] + cols[0]),
          sheet)


def test_stop_and_exit(page):
    """Stop halts the clock and nothing wakes the page afterwards; Exit ends the program, the
    page says so and can start it again from the design state."""
    page.load()
    page.key("Enter")
    check("the seconds count up: 1 after a second", page.wait("__t.seconds() === '1'", 3), page.js("__t.seconds()"))
    armed = page.js("__timeouts.armed.slice(-1)[0]")
    check("the clock's timeout is armed for its next tick, about a second ahead",
          armed and 500 <= armed["delay"] <= 1001, armed)
    page.click("button", "Stop")
    stopped = page.js("[__t.seconds(), __timeouts.armed.length, __timeouts.pending.size]")
    time.sleep(2.5)
    later = page.js("[__t.seconds(), __timeouts.armed.length, __timeouts.pending.size]")
    check("Stop halts the clock at %s s; in 2.5 s no timeout was armed and none waits" % stopped[0],
          later == stopped and stopped[2] == 0, (stopped, later))
    page.click("button", "Exit")
    ended = page.wait("document.getElementById('numora').textContent.includes('Numora has ended')", 3)
    state = page.js("({buttons: [...document.querySelectorAll('#numora button')].map(b => b.textContent),"
                    " tables: document.querySelectorAll('table').length, focus: document.activeElement.textContent})")
    check("Exit ends the program: the page says that Numora has ended and offers to start it again",
          ended and state == {"buttons": ["Start Numora again"], "tables": 0, "focus": "Start Numora again"}, state)
    page.click("button", "Start Numora again")
    fresh = page.wait("__t.focused() === 'Start'", 3)
    state = page.js("({checked: __t.checked(), seconds: __t.seconds(), rows: __t.sheet().length,"
                    " answers: __t.sheet().slice(1).flatMap(r => r.slice(1)).join('')})")
    check("started again, the window is as designed: Start focused, Short chosen, an empty sheet",
          fresh and state == {"checked": "Short", "seconds": None, "rows": 4, "answers": ""}, state)


def test_from_a_file(folder):
    """Opened from a file, where a browser fetches no WebAssembly, the page says how to serve it."""
    browser = Browser()
    try:
        browser.send("Page.navigate", url="file://" + os.path.abspath(os.path.join(folder, "index.html")))
        said = browser.wait_for("document.querySelector('#numora [role=alert]')?.textContent", 10)
        check("opened from a file, the page says that numora.wasm comes only from a web server",
              said and "web server" in said, said)
    finally:
        browser.close()


def run_test(test, argument):
    """Runs one test, headed by the first line of its description; a protocol error fails it."""
    print("---- %s" % test.__doc__.split("\n")[0])
    try:
        test(argument)
    except ProtocolError as error:
        check(test.__name__ + " ran to its end", False, error)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    server = Server(sys.argv[1])
    started = time.monotonic()
    try:
        page = Page(server)
        try:
            for test in (test_launch, test_accessibility, test_short_sheet, test_refused_and_wrong,
                         test_keys_paste_and_ime, test_tab_order, test_length_mid_drill, test_stop_and_exit):
                run_test(test, page)
        finally:
            page.close()
        for test, argument in ((test_zoom_and_dark, server), (test_no_scroll, server), (test_from_a_file, sys.argv[1])):
            run_test(test, argument)
    finally:
        server.close()
    print("Browser tests: %.0f s" % (time.monotonic() - started))
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
