#!/usr/bin/python3
"""Numora's page in two browsers with real input events, read back from the DOM, from
screenshots and (in Chromium) from the accessibility tree, as a player and a screen reader read
it: Debian's headless Chromium over the DevTools protocol (Input.dispatchKeyEvent, mouse, touch,
clipboard and input-method events), and Debian's Firefox ESR over WebDriver BiDi (key, mouse and
touch actions, Ctrl+V from its clipboard). The cases in SHARED run in both; Firefox leaves out
what BiDi cannot send or read (key code 229 and composition, the accessibility tree, scripts
switched off, the fonts a node is drawn in), and has its own cases for what it sets otherwise
(forced colours and a dark scheme through its preferences, a page opened from a file, which it
plays). The digits of each drill are read off the sheet, as a player reads them.

Usage: page_test.py BUILD_FOLDER [TEST...] (the folder that `make web` fills; the tests by
name, a browser's (chromium, firefox) or firefox.NAME for a shared one in Firefox; all of them
without). Prints PASS or FAIL per check and ends with "N passed, M failed"."""

import base64
import json
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bidi import Firefox  # noqa: E402
from bidi import ProtocolError as FirefoxError  # noqa: E402
from cdp import Browser, ProtocolError, Server  # noqa: E402
from png import Image  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "window"))

PATIENCE = 30  # seconds that a page waits for what it expects, on a busy machine of two cores
HARNESS = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness.js")).read()

passed = failed = 0

# axe-core, installed from the npm registry by run-tests.sh.
AXE = os.environ.get("NUMORA_AXE") or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                   "build-web", "npm", "node_modules", "axe-core", "axe.min.js")


engine = ""  # the browser whose checks are told: "" for Chromium, "Firefox: " for Firefox


def check(what, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print("PASS", engine + what)
    else:
        failed += 1
        print("FAIL", engine + what, ("(%s)" % (detail,)) if detail != "" else "")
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
    "Escape": dict(key="Escape", code="Escape", windowsVirtualKeyCode=27),
    "Backspace": dict(key="Backspace", code="Backspace", windowsVirtualKeyCode=8),
    "Space": dict(key=" ", code="Space", windowsVirtualKeyCode=32, text=" "),
    "ArrowDown": dict(key="ArrowDown", code="ArrowDown", windowsVirtualKeyCode=40),
    "ArrowUp": dict(key="ArrowUp", code="ArrowUp", windowsVirtualKeyCode=38),
    "PageDown": dict(key="PageDown", code="PageDown", windowsVirtualKeyCode=34),
    "End": dict(key="End", code="End", windowsVirtualKeyCode=35),
    "Home": dict(key="Home", code="Home", windowsVirtualKeyCode=36),
    "ArrowLeft": dict(key="ArrowLeft", code="ArrowLeft", windowsVirtualKeyCode=37),
    "ArrowRight": dict(key="ArrowRight", code="ArrowRight", windowsVirtualKeyCode=39),
    "Delete": dict(key="Delete", code="Delete", windowsVirtualKeyCode=46),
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


class BrowserPage:
    """What Page (Chromium) and FirefoxPage do alike, through their browser and their own
    click_at."""

    def wait_open(self):
        """The window open, its focus on Start (the document marked as replaced is gone)."""
        if not self.browser.wait_for("!document.__replaced && window.__t && !document.querySelector('[data-prerendered]')"
                                     " && __t.byText('button', 'Start') && __t.focused() === 'Start'", 30):
            raise ProtocolError("the window did not open with the focus on Start")

    def close(self):
        self.browser.close()

    def js(self, expression):
        return self.browser.evaluate(expression)

    def click(self, selector, text):
        self.click_at(*self.js("__t.centre(__t.byText(%r, %r))" % (selector, text)))

    def click_cell(self, row, col):
        self.click_at(*self.js("__t.centre(document.querySelectorAll('#numora tr')[%d].children[%d])" % (row, col)))

    def sheet(self):
        return self.js("__t.sheet()")

    def digits(self):
        """The drawn digits, read off the sheet's headers: the columns', then the rows'."""
        sheet = self.sheet()
        return [int(t) for t in sheet[0][1:]], [int(r[0]) for r in sheet[1:]]


class Page(BrowserPage):
    """One Chromium showing Numora's page, driven over the DevTools protocol."""

    engine = "chromium"

    def __init__(self, server, width=640, height=480, mobile=False, load=True):
        self.server = server
        self.browser = Browser(width, height)
        b = self.browser
        b.send("Page.enable")
        b.send("Runtime.enable")
        b.send("Page.addScriptToEvaluateOnNewDocument", source=HARNESS)
        # A view of exactly this many CSS pixels (a headless window's own view is smaller).
        b.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=2 if mobile else 1,
               mobile=mobile)
        if mobile:
            b.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        if load:
            self.load()

    def load(self):
        # The document on screen is marked, so that the wait sees the new one and not the old.
        self.browser.evaluate("document.__replaced = true")
        self.browser.send("Page.navigate", url=self.server.url + "index.html")
        self.wait_open()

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

    def repeat(self, name, count, modifiers=0):
        """A key pressed `count` times."""
        for _ in range(count):
            self.key(name, modifiers)

    def inject(self, source):
        """Runs a script in the page."""
        self.js(source + "\n;true")

    def chord(self, letter, command):
        """Ctrl with a letter, carrying the editing command that the browser's own key binding gives it."""
        b = self.browser
        keyinfo = dict(key=letter, code="Key" + letter.upper(), windowsVirtualKeyCode=ord(letter.upper()))
        b.send("Input.dispatchKeyEvent", type="rawKeyDown", modifiers=CTRL, commands=[command], **keyinfo)
        b.send("Input.dispatchKeyEvent", type="keyUp", modifiers=CTRL, **keyinfo)

    def paste(self, text_expression):
        """Puts the text of a page expression on the clipboard and pastes it with Ctrl+V."""
        b = self.browser
        b.send("Browser.grantPermissions", permissions=["clipboardReadWrite", "clipboardSanitizedWrite"],
               origin=self.server.url.rstrip("/"))
        b.evaluate("navigator.clipboard.writeText(%s)" % text_expression, True)
        self.chord("v", "paste")

    def tap(self, x, y):
        """A touch on the screen at a point of the page's view, put down and lifted; the screen
        shows the visual viewport, which a phone may have moved within the view."""
        b = self.browser
        dx, dy = self.js("[visualViewport.offsetLeft, visualViewport.offsetTop]")
        b.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x - dx, "y": y - dy}])
        b.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def click_at(self, x, y):
        b = self.browser
        b.send("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        b.send("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", clickCount=1)
        b.send("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", clickCount=1)

    def screenshot(self):
        data = self.browser.send("Page.captureScreenshot", format="png")["data"]
        return Image(base64.b64decode(data))

    def ax_nodes(self):
        self.browser.send("Accessibility.enable")
        return [n for n in self.browser.send("Accessibility.getFullAXTree")["nodes"] if not n.get("ignored")]


# The keys of the tests as WebDriver names them: \uE006 is the main Enter, \uE007 the keypad's.
FIREFOX_KEYS = {"Escape": "\ue00c", "Enter": "\ue006", "NumpadEnter": "\ue007", "Tab": "\ue004", "Backspace": "\ue003", "Space": " ",
                " ": " ", "ArrowDown": "\ue015", "ArrowUp": "\ue013", "ArrowLeft": "\ue012", "ArrowRight": "\ue014",
                "PageDown": "\ue00f", "End": "\ue010", "Home": "\ue011", "Delete": "\ue017"}
for _d in range(10):
    FIREFOX_KEYS["Numpad%d" % _d] = chr(0xE01A + _d)
FIREFOX_MODIFIERS = ((SHIFT, "\ue008"), (CTRL, "\ue009"))


class FirefoxPage(BrowserPage):
    """One Firefox ESR showing Numora's page, driven over WebDriver BiDi with the same calls as
    Page. What BiDi cannot do (key code 229 and input-method composition, the accessibility
    tree, scripts switched off) the tests leave to Chromium."""

    engine = "firefox"

    def __init__(self, server, width=640, height=480, prefs=None, load=True):
        self.server = server
        self.browser = Firefox(width, height, prefs)
        self.browser.preload(HARNESS)
        if load:
            self.load()

    def load(self, url=None):
        b = self.browser
        try:
            b.evaluate("document.__replaced = true")
        except FirefoxError:
            pass
        b.navigate(url or self.server.url + "index.html")
        self.wait_open()

    def wait(self, expression, timeout=5):
        return self.browser.wait_for(expression, timeout)

    def key(self, name, modifiers=0):
        value = FIREFOX_KEYS.get(name, name)
        held = tuple(code for bit, code in FIREFOX_MODIFIERS if modifiers & bit)
        self.browser.keys(held + (value,) if held else value)

    def type(self, text, keypad=False):
        self.browser.keys(*[FIREFOX_KEYS["Numpad" + c] if keypad and c.isdigit() else c for c in text])

    def repeat(self, name, count, modifiers=0):
        held = tuple(code for bit, code in FIREFOX_MODIFIERS if modifiers & bit)
        self.browser.keys(*[held + (FIREFOX_KEYS.get(name, name),)] * count)

    def chord(self, letter, command=None):
        self.browser.keys(("\ue009", letter))

    def inject(self, source):
        """Runs a script in the page."""
        b = self.browser
        result = b.send("script.evaluate", expression=source + "\n;true", target={"context": b.context}, awaitPromise=False)
        if result.get("type") == "exception":
            raise FirefoxError("script failed: %s" % result.get("exceptionDetails", {}).get("text"))

    def paste(self, text_expression):
        """Puts the text on the clipboard (a script with the player's activation may) and pastes
        it with Ctrl+V."""
        b = self.browser
        b.send("script.evaluate", expression="navigator.clipboard.writeText(%s)" % text_expression,
               target={"context": b.context}, awaitPromise=True, userActivation=True)
        self.chord("v")

    def tap(self, x, y):
        self.browser.pointer(x, y, "touch")

    def click_at(self, x, y):
        self.browser.pointer(x, y)

    def screenshot(self):
        return Image(self.browser.screenshot_png())


def check_axe(page, state):
    """axe-core's rules (WCAG A and AA, and its best practices) on the page as it stands."""
    if not os.path.exists(AXE):
        check("axe-core is installed for the check of %s" % state, False, AXE)
        return
    if not page.js("!!window.axe"):
        page.inject(open(AXE).read())
    violations = page.browser.evaluate("""axe.run(document, { resultTypes: ['violations'] }).then((r) =>
        r.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join(', ')))""", True)
    check("axe-core finds no violation %s" % state, violations == [], violations)


def rgb(colour, over=(255, 255, 255)):
    """A computed CSS colour as the screen shows it, a translucent one over `over`."""
    values = [float(v) for v in colour[colour.index("(") + 1:-1].split(",")]
    alpha = values[3] if len(values) == 4 else 1.0
    return tuple(round(values[i] * alpha + over[i] * (1 - alpha)) for i in range(3))


def contrast(a, b):
    """The WCAG contrast ratio of two sRGB colours."""
    def luminance(c):
        v = [x / 255 for x in c]
        v = [x / 12.92 if x <= 0.04045 else ((x + 0.055) / 1.055) ** 2.4 for x in v]
        return 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2]
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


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
    if page.engine == "chromium":  # the fonts a node is drawn in: DevTools only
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
        // The current cell's colour is painted over the canvas (the colour is the image, the
        // canvas behind); every other cell's is its background colour.
        const look = (e) => { const s = getComputedStyle(e); const image = s.backgroundImage;
            return [image === 'none' ? s.backgroundColor : image.replace(/^linear-gradient\((rgba?\([^)]*\)).*$/, '$1'),
                    s.color, s.borderRightColor]; };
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
    check_axe(page, "at launch")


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


CURRENT_CELL = "document.querySelectorAll('#numora tr')[1].children[1]"
SECONDS = "[...document.querySelectorAll('#numora span')].find((e) => e.style.color === 'rgb(255, 0, 0)')"


def forced_colours_case(page):
    answer = "document.querySelectorAll('#numora tr')[2].children[2]"
    image = page.screenshot()
    at = [round(v) for v in page.js("__t.centre(%s)" % CURRENT_CELL)]
    off = [round(v) for v in page.js("__t.centre(%s)" % answer)]
    look = page.js("[getComputedStyle(%s).backgroundColor, getComputedStyle(%s).color, __t.resolve('Highlight'),"
                   " __t.resolve('HighlightText')]" % (CURRENT_CELL, CURRENT_CELL))
    shown, other = image.pixel(at[0] + 8, at[1]), image.pixel(*off)
    check("in forced colours the current cell is drawn in the system's own selection colours, apart from the others",
          look[0] == look[2] and look[1] == look[3] and contrast(shown, other) >= 1.5, (look, shown, other))


def dark_case(page):
    page.key("Enter")
    page.wait("__t.seconds() !== null")
    colours = page.js("[getComputedStyle(%s).color, getComputedStyle(%s).backgroundColor]" % (SECONDS, SECONDS))
    ratio = contrast(rgb(colours[0]), rgb(colours[1]))
    check("in a dark scheme the seconds stand at %.2f:1 against the face, at least 3:1 for large text" % ratio,
          ratio >= 3, colours)
    check_axe(page, "in a dark scheme, the clock running")


def test_colour_schemes(server):
    """In forced colours the current cell shows in the system's selection colours; in a dark
    scheme the seconds are readable (WCAG AA for their large bold text); in a light scheme they
    keep the design's red on the button face."""
    page = Page(server)
    try:
        b = page.browser
        b.send("Emulation.setEmulatedMedia", features=[{"name": "forced-colors", "value": "active"}])
        page.wait("matchMedia('(forced-colors: active)').matches")
        forced_colours_case(page)
        b.send("Emulation.setEmulatedMedia", features=[{"name": "forced-colors", "value": "none"},
                                                       {"name": "prefers-color-scheme", "value": "dark"}])
        page.wait("matchMedia('(prefers-color-scheme: dark)').matches")
        dark_case(page)
        b.send("Emulation.setEmulatedMedia", features=[{"name": "prefers-color-scheme", "value": "light"}])
        page.wait("matchMedia('(prefers-color-scheme: light)').matches")
        colours = page.js("[getComputedStyle(%s).color, getComputedStyle(%s).backgroundColor, __t.resolve('ButtonFace')]"
                          % (SECONDS, SECONDS))
        check("in a light scheme the seconds are the design's red on the button face",
              colours[0] == "rgb(255, 0, 0)" and colours[1] == colours[2], colours)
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
    check("its column headers are 1 to 10 (the corner heads nothing)", headers == [str(i) for i in range(1, 11)], headers)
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
            if r == 1 and c == 4:
                check_axe(page, "in the middle of a drill")
            if r == 0 and c == 0:
                said = page.js("document.querySelector('#numora [aria-live]').textContent")
                want = "%d plus %d." % (rows[0], cols[1])
                check("after the first right answer the live region says %r" % want, said == want, said)
                task = page.js("document.querySelector('#numora input:not([type=radio])').getAttribute('aria-description')")
                check("the entry box is described by the next cell's place and task",
                      task == "row 1, column 2: %d plus %d" % (rows[0], cols[1]), task)
                cell = page.js("document.querySelectorAll('#numora tr')[1].children[2].getAttribute('aria-description')")
                check("a cell has no sentence of its own: its headers give its task", cell is None, cell)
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
    # The seconds display stays empty until its first tick: a sheet done within a second is
    # told as done in 0 seconds.
    stopped = page.js("__t.seconds()")
    told = stopped or "0"
    said = page.js("document.querySelector('#numora [aria-live]').textContent")
    want = "Sheet done in %s second%s." % (told, "" if told == "1" else "s")
    check("the first done sheet of the origin is told without a best to compare: %r" % want, said == want, said)
    pending = page.js("__timeouts.pending.size")
    time.sleep(1.3)
    check("after the last answer the clock stands (%s s) and no timeout is armed" % stopped,
          page.js("__t.seconds()") == stopped and pending == 0, (page.js("__t.seconds()"), pending))
    check("the focus stays in the entry box", page.js("__t.focused()") == "entry")


def stored_drills(page):
    """The drills in the page origin's IndexedDB, read over the DevTools protocol (IndexedDB
    domain), each turned into JSON by the browser from the stored object itself."""
    b = page.browser
    origin = page.server.url.rstrip("/")
    b.send("IndexedDB.enable")
    names = b.send("IndexedDB.requestDatabaseNames", securityOrigin=origin)["databaseNames"]
    if "numora" not in names:
        return []
    entries = b.send("IndexedDB.requestData", securityOrigin=origin, databaseName="numora", objectStoreName="drill",
                     skipCount=0, pageSize=1000)["objectStoreDataEntries"]
    drills = []
    for entry in entries:
        text = b.send("Runtime.callFunctionOn", objectId=entry["value"]["objectId"],
                      functionDeclaration="function () { return JSON.stringify(this); }", returnByValue=True)
        drills.append(json.loads(text["result"]["value"]))
    return drills


def test_record(page):
    """The short sheet just played is one done drill in the page origin's IndexedDB: its 30 answer
    times add up to the time shown, its digits are the sheet's."""
    deadline = time.monotonic() + 10
    drills = stored_drills(page)
    while not drills and time.monotonic() < deadline:
        time.sleep(0.1)
        drills = stored_drills(page)
    check("one drill is kept in IndexedDB after one sheet", len(drills) == 1, len(drills))
    if not drills:
        return
    d = drills[0]
    cols, rows = page.digits()
    shown = int(page.js("__t.seconds()") or 0)
    times = [a["ms"] for a in d["answers"] if a["ms"] is not None]
    check("the drill is done, 3 rows, 30 cells right, the seconds shown (%d)" % shown,
          d["done"] and d["rows"] == 3 and d["cells_right"] == 30 and len(times) == 30 and d["seconds"] == shown,
          {k: d[k] for k in ("done", "rows", "cells_right", "seconds")})
    check("its 30 answer times add up to the time shown within 1 s (%d ms)" % sum(times), abs(sum(times) - shown * 1000) <= 1000)
    check("its digits are the sheet's", d["col_digits"] == "".join(map(str, cols)) and d["row_digits"] == "".join(map(str, rows)),
          (d["col_digits"], d["row_digits"]))
    check("its start is local time in ISO 8601 with the offset",
          re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d", d["begun"]) is not None, d["begun"])
    # A second sheet, begun and left with one answer by Start, is kept as not done.
    page.click("button", "Start")
    page.wait("__t.sheet()[1][1] === '' && __t.focused() === 'entry'")
    cols, rows = page.digits()
    # Start leaves the entry box as it was: it still shows the first cell's answer.
    page.key("Backspace")
    page.key("Backspace")
    page.type(str(rows[0] + cols[0]))
    page.key("Enter")
    page.wait("__t.selected()[0][1] === 2")
    page.click("button", "Start")
    deadline = time.monotonic() + 10
    while len(stored_drills(page)) < 2 and time.monotonic() < deadline:
        time.sleep(0.1)
    drills = stored_drills(page)
    check("a sheet left after one answer is a second drill, not done, with one cell right",
          len(drills) == 2 and not drills[1]["done"] and drills[1]["cells_right"] == 1, [(x["done"], x["cells_right"]) for x in drills])


def test_best_before(page):
    """A short sheet in a new session is told with the best short sheet that the origin's IndexedDB
    held before it, read here over the DevTools protocol; the live region alone says it."""
    page.load()
    best = min((d["seconds"] for d in stored_drills(page) if d["done"] and d["rows"] == 3), default=None)
    check("the record holds a done short sheet", best is not None)
    if best is None:
        return
    check("the page reads the record's best times", page.wait("record.best !== null"))
    page.key("Enter")
    page.wait("__t.focused() === 'entry'")
    page.key("Backspace")
    page.key("Backspace")
    cols, rows = page.digits()
    for r in range(3):
        for c in range(10):
            if r == 2 and c == 9:  # slower than the best, whatever it was
                page.wait("Number(__t.seconds()) > %d" % best, best + 5)
            page.type(str(rows[r] + cols[c]))
            page.key("Enter")
    page.wait("document.querySelector('#numora [aria-live]').textContent.startsWith('Sheet done')")
    shown = page.js("__t.seconds()")
    said = page.js("document.querySelector('#numora [aria-live]').textContent")
    want = "Sheet done in %s second%s. Your best on Short: %d." % (shown, "" if shown == "1" else "s", best)
    check("the live region says %r" % want, said == want, said)
    text = page.js("document.querySelector('#numora').innerText")
    check("the window shows no best", "best" not in text.replace(said, ""), text)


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
    if page.engine == "chromium":  # the accessibility tree: DevTools only
        ax = [n for n in page.ax_nodes() if role(n) == "image"]
        check("the shown sign is an image named by its meaning: Digits only", [name(n) for n in ax] == ["Digits only"],
              [name(n) for n in ax])
    check_axe(page, "with the sign shown")
    said = page.js("document.querySelector('#numora [aria-live]').textContent")
    check("the live region tells the player: Digits only", said.startswith("Digits only"), said)
    page.wait("__tones.length > %d && __tones[%d].ran" % (tones, tones), 3)
    tone = page.js("__tones.slice(%d)" % tones)
    check("the refused key started one tone, in the key's user gesture, and its audio ran",
          len(tone) == 1 and tone[0]["gesture"] and tone[0]["ran"], tone)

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

    # Two refused keys in quick succession: the first tone ends while the second plays.
    page.js("__suspensions.length = 0")
    tones = page.js("__tones.length")
    page.type("xy")
    page.wait("__tones.length === %d && __suspensions.length > 0" % (tones + 2), 3)
    suspensions = page.js("__suspensions")
    check("two tones close together: the audio is suspended after the last, not while it plays",
          suspensions and not any(s["playing"] for s in suspensions), suspensions)


def test_keys_paste_and_ime(page):
    """The keypad's digits type digits, a paste is mirrored into the cell like typing, and
    text composed by an input method passes the key filter when the composition ends."""
    page.load()
    page.key("Enter")
    page.wait("__t.focused() === 'entry'")
    page.type("47", keypad=True)
    check("keypad digits type digits into the entry box and the cell", page.js("[__t.entry().value, __t.sheet()[1][1]]") == ["47", "47"])
    page.key("Backspace")
    page.key("Backspace")

    page.paste("'35'")
    check("Ctrl+V pastes 35, and the cell mirrors it", page.wait("__t.sheet()[1][1] === '35'", 3),
          page.js("[__t.entry().value, __t.sheet()[1][1]]"))
    page.chord("a", "selectAll")
    page.key("Backspace")
    check("Ctrl+A and Backspace empty the box and the cell", page.js("[__t.entry().value, __t.sheet()[1][1]]") == ["", ""])
    if page.engine != "chromium":  # input methods: DevTools only
        return

    b = page.browser
    tones = page.js("__tones.length")
    b.send("Input.imeSetComposition", text="\uff17", selectionStart=1, selectionEnd=1)
    composing = page.js("__t.sheet()[1][1]")
    b.send("Input.insertText", text="\uff17")
    page.wait("__tones.length > %d" % tones, 3)
    state = page.js("[__t.entry().value, __t.sheet()[1][1], __t.shown(document.querySelector('#numora img')), __tones.length]")
    check("a composed full-width 7 never reaches the cell while composed, and the key filter refuses it with the sign"
          " and a tone", composing == "" and state == ["", "", True, tones + 1], (composing, state))
    b.send("Input.imeSetComposition", text="7", selectionStart=1, selectionEnd=1)
    b.send("Input.insertText", text="7")
    page.wait("__t.entry().value === '7'", 3)
    state = page.js("[__t.entry().value, __t.sheet()[1][1], __tones.length]")
    check("a composed digit passes the filter into the box and the cell", state == ["7", "7", tones + 1], state)
    page.type("1")
    check("after the composition the keys type again", page.js("[__t.entry().value, __t.sheet()[1][1]]") == ["71", "71"])


# The edits that a long text must take as a short one does: each row is what the player does and
# the core's text after it, a JavaScript expression in which P is the pasted run of ones.
EDITS = (
    ("a 2 typed at its end", [("key", "2")], "P + '2'"),
    ("Home, then a 3", [("key", "Home"), ("key", "3")], "'3' + P + '2'"),
    ("End, Left, then a 4", [("key", "End"), ("key", "ArrowLeft"), ("key", "4")], "'3' + P + '42'"),
    ("Right, Left, Right: the caret back at the end, then a 5", [("key", "ArrowRight"), ("key", "ArrowLeft"),
     ("key", "ArrowRight"), ("key", "5")], "'3' + P + '425'"),
    ("Shift+Left three times, Ctrl+C, Home, Ctrl+V: the selection copied to the start",
     [("shift", "ArrowLeft")] * 3 + [("chord", "c", "copy"), ("key", "Home"), ("chord", "v", "paste")],
     "'425' + '3' + P + '425'"),
    ("a refused x changes nothing", [("key", "x")], "'425' + '3' + P + '425'"),
    ("Ctrl+A, Ctrl+X and Ctrl+V: cut whole and pasted back", [("chord", "a", "selectAll"), ("chord", "x", "cut"),
     ("chord", "v", "paste")], "'425' + '3' + P + '425'"),
    ("Ctrl+A and Delete empty it", [("chord", "a", "selectAll"), ("key", "Delete")], "''"),
    ("Ctrl+Z brings it back", [("chord", "z", "undo")], "'425' + '3' + P + '425'"),
    ("Ctrl+A and a 6 typed replace it", [("chord", "a", "selectAll"), ("key", "6")], "'6'"),
    ("Ctrl+Z, End, Backspace", [("chord", "z", "undo"), ("key", "End"), ("key", "Backspace")], "'425' + '3' + P + '42'"),
    ("Home, Right 200 times (past the input's part of a long text), then a 7",
     [("key", "Home"), ("repeat", "ArrowRight", 200), ("key", "7")], "(t => t.slice(0, 200) + '7' + t.slice(200))(T)"),
    ("End, Shift+Left 300 times (a selection longer than that part), Ctrl+C, End, Ctrl+V: its text again at the end",
     [("key", "End"), ("repeat", "ArrowLeft", 300, SHIFT), ("chord", "c", "copy"), ("key", "End"),
      ("chord", "v", "paste")], "(t => t + t.slice(-300))(T.slice(0, 200) + '7' + T.slice(200))"),
    # Chromium's: key code 229 and composition.
    ("a phone keyboard's minus and 5, then a composed 7: the key filter refuses the minus",
     [("phone", "-5"), ("compose", "7")], "(t => t + t.slice(-300) + '57')(T.slice(0, 200) + '7' + T.slice(200))"),
)

# The entry box beside the core: its text, the page's copy of it, what its input holds (a part
# of it around the caret for a long text), the cell that mirrors it (the part that fits) and the
# sign.
ENTRY_STATE = """((want) => { const text = __t.text(), input = __t.entry(), cell = __t.sheet()[1][1];
    return { same: text === want, length: text.length, kept: __t.boxText() === text, held: input.value.length,
             window: text.includes(input.value) && input.value.length <= 4096,
             cell: text.length <= 16 ? cell === text : cell.length > 0 && (text.startsWith(cell) || text.endsWith(cell)),
             sign: __t.shown(document.querySelector('#numora img')) }; })"""


def long_text_edits(page, units):
    """A run of `units` ones pasted into an emptied entry box, then EDITS, each checked against
    the core's text; then Enter, which wipes a wrong answer however long."""
    what = "%d KiB" % (units >> 10) if units >= 1024 else "%d units" % units
    page.chord("a", "selectAll")
    page.key("Delete")
    page.paste("'1'.repeat(%d)" % units)
    expected = "'1'.repeat(%d)" % units
    pasted = page.wait("__t.text() === %s" % expected, 60)
    state = page.js("%s(%s)" % (ENTRY_STATE, expected))
    check("%s pasted: the core holds it, the box keeps it, its input a part, its cell what fits" % what,
          pasted and state["same"] and state["kept"] and state["window"] and state["cell"], state)
    for name, steps, want in EDITS:
        if page.engine != "chromium" and any(step[0] in ("phone", "compose") for step in steps):
            continue
        want = "(() => { const P = '1'.repeat(%d), T = '4253' + P + '42'; return %s; })()" % (units, want)
        for step in steps:
            if step[0] == "key":
                page.key(step[1])
            elif step[0] == "repeat":
                page.repeat(*step[1:])
            elif step[0] == "phone":
                phone_keys(page, step[1])
            elif step[0] == "compose":
                page.browser.send("Input.imeSetComposition", text=step[1], selectionStart=1, selectionEnd=1)
                page.browser.send("Input.insertText", text=step[1])
            elif step[0] == "shift":
                page.key(step[1], SHIFT)
            else:
                page.chord(step[1], step[2])
        page.wait("__t.text() === %s" % want, 10)
        state = page.js("%s(%s)" % (ENTRY_STATE, want))
        check("%s: %s, as the core holds it, in the box, its input and its cell" % (what, name),
              state["same"] and state["kept"] and state["window"] and state["cell"], state)
    # A click into the box after select-all leaves a caret where it lands, and a key goes in there.
    page.chord("a", "selectAll")
    page.click_at(*page.js("__t.centre(__t.entry())"))
    at = page.js("""(() => { const box = page.controls.find((c) => c && c.entry).entry, s = box.selection();
        window.__before = __t.text(); return s.start === s.end ? s.start : null; })()""")
    page.key("9")
    state = page.js("%s(__before.slice(0, %d) + '9' + __before.slice(%d))" % (ENTRY_STATE, at or 0, at or 0))
    check("%s: a click after select-all leaves a caret (at %s), and a 9 goes in there" % (what, at),
          at is not None and state["same"] and state["kept"] and state["window"] and state["cell"], state)
    if page.engine == "chromium":
        # The clipboard of a selection beyond the window, and what a screen reader reads.
        page.chord("a", "selectAll")
        page.chord("c", "copy")
        copied = page.browser.evaluate("navigator.clipboard.readText().then((t) => t === __t.text())", True)
        check("%s: Ctrl+A and Ctrl+C put the whole text on the clipboard" % what, copied)
        page.key("End")
        value = [n.get("value", {}).get("value") for n in page.ax_nodes() if role(n) == "textbox"]
        check("%s: a screen reader reads the box's value as its input holds it: %s" % (
            what, "the whole text" if units <= 4096 else "a part of it around the caret, of at most 256 characters"),
            len(value) == 1 and value[0] == page.js("__t.entry().value") and len(value[0]) <= max(units + 16, 256),
            [len(v or "") for v in value])
    page.key("Enter")
    state = page.js("%s('')" % ENTRY_STATE)
    check("%s: Enter wipes the long wrong answer from the core, the box and the cell and shows the sign" % what,
          state["same"] and state["kept"] and state["held"] == 0 and state["cell"] and state["sign"], state)


def test_long_paste(page):
    """Pastes of a megabyte and of ten go into the entry box and its cell, and the box edits them
    as it edits a short text: keys, caret moves, the clipboard, select-all, Undo and Enter; an
    abort of the program says what happened and restarts it."""
    page.load()
    page.key("Enter")
    page.wait("__t.focused() === 'entry'")
    for units in (8, 1 << 20, 10 << 20):
        long_text_edits(page, units)

    page.js("(() => { try { Module.abort('a fault in the core'); } catch (error) { /* thrown to the caller */ } })()")
    said = page.wait("document.querySelector('#numora [role=alert]')?.textContent")
    check("an abort while it runs: the page says that Numora stopped, and why, and offers a restart",
          said == "Numora stopped: a fault in the core" and page.js("__t.focused()") == "Restart Numora", said)
    page.browser.evaluate("document.__replaced = true")
    page.click("button", "Restart Numora")
    fresh = page.wait("!document.__replaced && window.__t && __t.focused() === 'Start'", 30)
    check("Restart loads Numora anew, in its design state", fresh and page.js("__t.entry().value") == "")


IN_VIEW = """((element) => { const r = element.getBoundingClientRect(), v = visualViewport;
    return r.width > 0 && r.left >= v.offsetLeft - 1 && r.top >= v.offsetTop - 1
        && r.right <= v.offsetLeft + v.width + 1 && r.bottom <= v.offsetTop + v.height + 1; })"""


def phone_keys(page, text):
    """Characters from a phone's keyboard: each key reports code 229 and its text comes apart."""
    b = page.browser
    for c in text:
        b.send("Input.dispatchKeyEvent", type="rawKeyDown", key="Unidentified", windowsVirtualKeyCode=229)
        b.send("Input.insertText", text=c)
        b.send("Input.dispatchKeyEvent", type="keyUp", key="Unidentified", windowsVirtualKeyCode=229)


def zoomed_drill(page, zoom):
    page.key("Enter")
    page.wait("__t.focused() === 'entry'")
    shown = page.wait("%s(__t.entry())" % IN_VIEW, 3)
    page.type("x")
    page.wait("__t.shown(document.querySelector('#numora img'))", 3)
    state = page.js("[%s(__t.entry()), %s(document.querySelector('#numora img').parentElement)]" % (IN_VIEW, IN_VIEW))
    check("at %d %% zoom Start brings the entry box into view, and a refused key the sign too" % zoom,
          shown and state == [True, True], (shown, state, page.js("[scrollX, scrollY]")))


def touched_drill(page):
    """Touches on Long and Start begin a long drill; a touch on a cell selects it."""
    page.tap(*page.js("__t.centre(__t.byText('label', 'Long'))"))
    page.wait("__t.sheet().length === 11", 3)
    page.tap(*page.js("__t.centre(__t.byText('button', 'Start'))"))
    started = page.wait("__t.focused() === 'entry' && __t.seconds() !== null", 3)
    check("a touch on Long and on Start begins a long drill, the entry box focused and in view",
          started and page.js("__t.sheet().length") == 11 and page.js("%s(__t.entry())" % IN_VIEW),
          page.js("[__t.focused(), __t.sheet().length]"))


def test_zoom_and_phone(server):
    """At 200 % and 400 % zoom (a 640 x 480 window: 320 x 240 and 160 x 120 CSS pixels) Start
    brings the entry box into view and a refused key the warning sign beside it. On a 360 px
    phone a touch plays the drill, and the phone's keyboard (key code 229, then the text) goes
    through the same key filter as a key: a refused character beeps and shows the sign, a digit
    goes in once."""
    for zoom, (width, height) in ((200, (320, 240)), (400, (160, 120))):
        page = Page(server, width, height)
        try:
            zoomed_drill(page, zoom)
        finally:
            page.close()

    page = Page(server, 360, 640, mobile=True)
    try:
        b = page.browser
        width = page.js("document.documentElement.clientWidth")
        check("on a 360 px phone the page lays out at the phone's width", width == 360, width)
        touched_drill(page)
        cols, rows = page.digits()
        tones = page.js("__tones.length")
        phone_keys(page, "-.")
        page.wait("__tones.length >= %d" % (tones + 2), 3)
        state = page.js("[__t.entry().value, __t.sheet()[1][1], __t.shown(document.querySelector('#numora img')),"
                        " %s(document.querySelector('#numora img').parentElement), __tones.length]" % IN_VIEW)
        check("'-.' from the phone's keyboard is refused: nothing typed, the sign shown and in view, a tone each",
              state == ["", "", True, True, tones + 2], state)
        answer = str(rows[0] + cols[0])
        phone_keys(page, answer)
        state = page.js("[__t.entry().value, __t.sheet()[1][1]]")
        check("the digits of %s from the phone's keyboard go in once each, in the box and the cell" % answer,
              state == [answer, answer], state)
        b.send("Input.dispatchKeyEvent", type="rawKeyDown", key="Enter", code="Enter", windowsVirtualKeyCode=13, text="\r")
        b.send("Input.dispatchKeyEvent", type="keyUp", key="Enter", code="Enter", windowsVirtualKeyCode=13)
        check("the phone's Enter takes the answer: the cursor moves on", page.wait("__t.selected()[0][1] === 2", 3),
              page.js("__t.selected()"))
        page.tap(*page.js("__t.centre(document.querySelectorAll('#numora tr')[3].children[4])"))
        state = page.js("[__t.selected(), __t.focused()]")
        check("a touch on the cell of row 3, column 4 selects it, the focus in the entry box", state == [[[3, 4]], "entry"],
              state)
    finally:
        page.close()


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
        # With the entry box below the view, Start brings it into view, and typing keeps it there.
        b.send("Emulation.setDeviceMetricsOverride", width=640, height=300, deviceScaleFactor=1, mobile=False)
        page.click("button", "Start")
        page.wait("__t.focused() === 'entry'")
        page.type("12")
        page.type("34", keypad=True)
        state = page.js("[%s(__t.entry()), __t.entry().value, __t.sheet()[1][1]]" % IN_VIEW)
        check("Start brings the entry box below the view into view; digits typed into it stay in view",
              state == [True, "1234", "1234"], state)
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
    check_axe(page, "on the ended page")
    page.click("button", "Start Numora again")
    fresh = page.wait("__t.focused() === 'Start'", 3)
    state = page.js("({checked: __t.checked(), seconds: __t.seconds(), rows: __t.sheet().length,"
                    " answers: __t.sheet().slice(1).flatMap(r => r.slice(1)).join('')})")
    check("started again, the window is as designed: Start focused, Short chosen, an empty sheet",
          fresh and state == {"checked": "Short", "seconds": None, "rows": 4, "answers": ""}, state)


def test_from_a_file(folder):
    """Opened from a file, where Chromium fetches no WebAssembly, the page says how to open it."""
    browser = Browser()
    try:
        browser.send("Page.navigate", url="file://" + os.path.abspath(os.path.join(folder, "index.html")))
        said = browser.wait_for("document.querySelector('#numora [role=alert]')?.textContent", 10)
        check("opened from a file, Chromium's page says that it loads no numora.wasm beside it, and where it plays",
              said and "from a file" in said and "Firefox" in said and "web server" in said, said)
    finally:
        browser.close()


def progress_record(count):
    """A record of `count` drills written with Python's sqlite3 (progress_figures.make_fixture), and
    the same drills as the drill's page keeps them in IndexedDB. A few wrong values are replaced
    by texts that CSV must quote (a comma, quotes, a line break) and one beyond ASCII, so that the
    export's strings travel whole."""
    import sqlite3
    import tempfile
    from progress_figures import make_fixture

    folder = tempfile.mkdtemp(prefix="numora-progress-")
    path = os.path.join(folder, "numora.sqlite")
    make_fixture(path, count)
    db = sqlite3.connect(path)
    drills = []
    keys = ["id", "begun", "begun_unix_ms", "utc_offset_min", "rows", "col_digits", "row_digits", "seconds",
            "cells_right", "done", "stopped", "length_changed", "wrong", "refused"]
    for row in db.execute("SELECT %s FROM drill ORDER BY id" % ", ".join(keys)):
        drill = dict(zip(keys, row))
        for flag in ("done", "stopped", "length_changed"):
            drill[flag] = bool(drill[flag])
        cells = {(r, c): {"row": r, "col": c, "ms": ms, "wrong": []}
                 for r, c, ms in db.execute("SELECT row, col, ms FROM answer WHERE drill = ? ORDER BY row, col", (drill["id"],))}
        for r, c, at, value in db.execute("SELECT row, col, at_ms, value FROM wrong WHERE drill = ? ORDER BY rowid", (drill["id"],)):
            cells[r, c]["wrong"].append({"at_ms": at, "value": value})
        drill["answers"] = list(cells.values())
        drill["refused_keys"] = []
        drills.append(drill)
    db.close()
    odd = iter(["1,2", 'say "5", then 6', "4\r\n5", "\u0663\u0662 \u00e9"])
    for wrong in (w for d in drills for a in d["answers"] for w in a["wrong"]):
        wrong["value"] = next(odd, wrong["value"])
    return path, drills


PUT_RECORD = """new Promise((resolve, reject) => {
    const request = indexedDB.open('numora', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('drill', { keyPath: 'id', autoIncrement: true });
    request.onsuccess = () => {
        const t = request.result.transaction('drill', 'readwrite');
        t.objectStore('drill').clear();
        for (const d of %s) t.objectStore('drill').add(d);
        t.oncomplete = () => { request.result.close(); resolve(true); };
        t.onerror = () => reject(t.error);
    };
})"""

PROGRESS_READY = ("!window.__replaced && window.Module && Module._numora_progress_view"
                  " && document.getElementById('facts')?.tBodies[0].rows.length === 9 && document.getElementById('summary').textContent")


def expected_csv(drills):
    """The export's two tables as the record gives them, worked out here: the drills in their
    order with the start in ISO 8601 local time, and each drill's answers cell by cell, its wrong
    values before its right answer."""
    from progress_figures import iso

    def flag(b):
        return "1" if b else "0"
    table = [["drill", "begun", "rows", "column digits", "row digits", "seconds", "cells right", "done", "stopped",
              "length changed", "wrong answers", "refused keys"]]
    answers = [["drill", "begun", "row", "column", "right", "ms", "at ms", "value"]]
    for d in drills:
        begun = iso(d["begun_unix_ms"], d["utc_offset_min"])
        table.append([str(d["id"]), begun, str(d["rows"]), d["col_digits"], d["row_digits"], str(d["seconds"]),
                      str(d["cells_right"]), flag(d["done"]), flag(d["stopped"]), flag(d["length_changed"]),
                      str(d["wrong"]), str(d["refused"])])
        for a in sorted(d["answers"], key=lambda a: (a["row"], a["col"])):
            for w in a["wrong"]:
                answers.append([str(d["id"]), begun, str(a["row"]), str(a["col"]), "0", "", str(w["at_ms"]), w["value"]])
            if a["ms"] is not None:
                answers.append([str(d["id"]), begun, str(a["row"]), str(a["col"]), "1", str(a["ms"]), "", ""])
    return table, answers


def wait_for_file(path, timeout=PATIENCE):
    """The file's bytes once a download has put it there whole, or None."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(path) and not any(n.endswith((".crdownload", ".part")) for n in os.listdir(os.path.dirname(path))):
            with open(path, "rb") as f:
                data = f.read()
            if data:
                return data
        time.sleep(0.05)
    return None


def check_export(page, folder, drills):
    """Export CSV… on the Progress page: its dialog offers the drills and their answers, each
    downloaded by a real click; Python's csv module reads each file back to the rows that the
    record gives."""
    import csv
    import io
    centre = """(() => { const e = document.getElementById(%r); e.scrollIntoView({ block: 'center' });
        const r = e.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()"""
    page.click_at(*page.js(centre % "export"))
    opened = page.wait("document.getElementById('export-dialog').open && document.getElementById('export-drills').href.startsWith('blob:')",
                       PATIENCE)
    check("Export CSV… opens its dialog with the two files", opened,
          page.js("document.getElementById('export-dialog').outerHTML.slice(0, 200)"))
    if not opened:
        return
    if page.engine == "chromium":
        check_axe(page, "on the Progress page with the export's dialog")
    names = page.js("[document.getElementById('export-drills').download, document.getElementById('export-answers').download]")
    check("the files are named as the desktop suggests them", names == ["numora-drills.csv", "numora-drills-answers.csv"], names)
    want = expected_csv(drills)
    for link, name, rows, what in (("export-drills", names[0], want[0], "drills"), ("export-answers", names[1], want[1], "answers")):
        page.click_at(*page.js(centre % link))
        data = wait_for_file(os.path.join(folder, name))
        if not check("a click on the %s' link downloads %s" % (what, name), data is not None):
            continue
        got = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
        first = next((i for i, (a, b) in enumerate(zip(got, rows)) if a != b), None)
        check("the downloaded %s (%d lines) read back with the csv module are the record's %d" % (what, len(got), len(rows)),
              got == rows, (len(got), len(rows), first is not None and (got[first], rows[first])))
        check("the %s' file has RFC 4180's CRLF line ends" % what, data.count(b"\r\n") >= len(rows) and data.endswith(b"\r\n"))
    page.key("Escape")
    check("Escape closes the export's dialog", page.wait("!document.getElementById('export-dialog').open", PATIENCE))


# The core's colour sets (progress/theme.cpp): the page's background and words, light and dark,
# and the six bands of the table of facts in both.
THEMES = {"light": ((0xff, 0xff, 0xff), (0x1a, 0x1a, 0x1a)), "dark": ((0x1e, 0x1e, 0x1e), (0xe8, 0xe8, 0xe8)),
          "high-contrast": ((0, 0, 0), (0xff, 0xff, 0xff))}
BANDS = {"light": [(0xfd, 0xe7, 0x25), (0x7a, 0xd1, 0x51), (0x22, 0xa8, 0x84), (0x2a, 0x78, 0x8e), (0x41, 0x44, 0x87), (0x44, 0x01, 0x54)],
         "high-contrast": [(v, v, v) for v in (0xff, 0xcc, 0x99, 0x66, 0x33, 0x00)]}
BANDS["dark"] = BANDS["light"]

# Where the screenshot is read: the page's margin, a corner of the chart's plot away from its
# marks, the summary's words, and a fact cell with a figure (its band's fill beside the figure).
PLACES = """(() => {
    const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
    const cell = [...document.querySelectorAll('#facts tbody td')].find((td) => td.textContent.trim() !== '\u2013');
    const words = document.createRange();
    words.selectNodeContents(document.getElementById('summary'));
    const [x, y, w, h] = box(words);
    // Inside its words, clear of the focus ring around the summary.
    return { chart: box(document.getElementById('chart')), summary: [x + 3, y + 3, w - 6, h - 6],
             cell: cell ? box(cell) : null, cellBack: cell ? getComputedStyle(cell).backgroundColor : null,
             canvas: __t.resolve('Canvas'), text: __t.resolve('CanvasText'), body: getComputedStyle(document.body).backgroundColor };
})()"""


def words_colour(image, box, back, scale):
    """The colour of the words in a box of the page: the pixel farthest from the background."""
    x0, y0, w, h = [int(v * scale) for v in box]
    best, far = back, -1
    for y in range(y0, min(y0 + h, image.height)):
        for x in range(x0, min(x0 + w, image.width)):
            p = image.pixel(x, y)
            d = sum(abs(a - b) for a, b in zip(p, back))
            if d > far:
                best, far = p, d
    return best


def check_progress_look(page, theme, scale, colours, folder):
    """One screenshot of the Progress page, kept beside the build
    (screenshots/[firefox-]progress-THEME-SCALE.png) and read back: the page's margin and the
    chart's background in the theme's background, the summary's words in its text colour (the
    core's for light and dark, the system's under forced colours: `colours` gives them), and a
    fact cell in its band's fill, or in the system's background under forced colours."""
    forced = theme.startswith("forced")
    back, text = colours
    # Drawn anew for the theme: the page's background is the theme's.
    page.wait("getComputedStyle(document.body).backgroundColor === 'rgb(%d, %d, %d)'" % back, PATIENCE)
    page.browser.evaluate("new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))))", True)
    places = page.js(PLACES)
    if page.engine == "chromium":
        data = base64.b64decode(page.browser.send("Page.captureScreenshot", format="png")["data"])
    else:
        data = page.browser.screenshot_png()
    shots = os.path.join(folder, "screenshots")
    os.makedirs(shots, exist_ok=True)
    with open(os.path.join(shots, "%sprogress-%s-%d.png" % ("" if page.engine == "chromium" else "firefox-", theme, scale)), "wb") as f:
        f.write(data)
    image = Image(data)
    margin = image.pixel(4 * scale, 4 * scale)
    cx, cy, cw, ch = places["chart"]
    # The chart's right margin, beside its plot and clear of its marks.
    chart = image.pixel(int((cx + cw - 6) * scale), int((cy + ch / 2) * scale))
    words = words_colour(image, places["summary"], back, scale)
    check("%s at scale %d: the page's margin is %s and the chart's background %s" % (theme, scale, back, chart),
          margin == back and near(chart, back, 1), (margin, chart, back))
    check("%s at scale %d: the summary's words are %s (%s)" % (theme, scale, text, words),
          near(words, text, 24 if scale == 1 else 8), (words, text))
    if places["cell"]:
        x, y, w, h = places["cell"]
        fill = image.pixel(int((x + 3) * scale), int((y + 3) * scale))
        want = back if forced else rgb(places["cellBack"])
        check("%s at scale %d: a fact cell is drawn in %s" % (theme, scale, "the system's background" if forced else "its band's fill"),
              near(fill, want, 1) and (forced or want in BANDS[theme]), (fill, want))


def system_colours(page):
    return rgb(page.js("__t.resolve('Canvas')")), rgb(page.js("__t.resolve('CanvasText')"))


def check_progress_themes(page, folder):
    """The Progress page in light, dark, high contrast and forced colours (light and dark) at a
    scale of 1 and 2 (check_progress_look), emulated over the DevTools protocol; axe-core finds
    nothing in each."""
    b = page.browser
    cases = (("light", [{"name": "prefers-color-scheme", "value": "light"}]),
             ("dark", [{"name": "prefers-color-scheme", "value": "dark"}]),
             ("high-contrast", [{"name": "prefers-color-scheme", "value": "light"}, {"name": "prefers-contrast", "value": "more"}]),
             ("forced", [{"name": "forced-colors", "value": "active"}, {"name": "prefers-color-scheme", "value": "light"},
                        {"name": "prefers-contrast", "value": "no-preference"}]),
             ("forced-dark", [{"name": "forced-colors", "value": "active"}, {"name": "prefers-color-scheme", "value": "dark"}]))
    for theme, features in cases:
        b.send("Emulation.setEmulatedMedia", features=features)
        for scale in (1, 2):
            b.send("Emulation.setDeviceMetricsOverride", width=900, height=760, deviceScaleFactor=scale, mobile=False)
            if theme.startswith("forced"):
                page.wait("matchMedia('(forced-colors: active)').matches")
            check_progress_look(page, theme, scale, system_colours(page) if theme.startswith("forced") else THEMES[theme], folder)
        check_axe(page, "on the Progress page, %s" % theme)
    b.send("Emulation.setEmulatedMedia", features=[{"name": "forced-colors", "value": "none"},
                                                   {"name": "prefers-color-scheme", "value": "light"},
                                                   {"name": "prefers-contrast", "value": "no-preference"}])
    b.send("Emulation.setDeviceMetricsOverride", width=640, height=480, deviceScaleFactor=1, mobile=False)


def test_progress(server):
    """The Progress page: reached from the drill's page by its link and by F2, it shows for a record
    of drills put into IndexedDB the summary, the table of facts with its headers and the list that
    the record gives, computed here from the same drills in SQLite, and its chart as SVG; in light,
    dark and forced colours at scales 1 and 2 its screenshots hold the core's colours; Export CSV…
    downloads the record's rows."""
    import tempfile
    from progress_figures import expected_facts, expected_rows, expected_summary

    path, drills = progress_record(80)
    downloads = tempfile.mkdtemp(prefix="numora-downloads-")
    page = Page(server)
    b = page.browser
    try:
        link = page.js("(() => { const a = document.querySelector('.beside a'); return a && [a.textContent, a.getAttribute('href')]; })()")
        check("a link beside the window leads to the Progress page", link == ["Progress", "progress.html"], link)
        # F2 opens the Progress page in a window of its own; the drill's page stays as it was.
        before = {t["targetId"] for t in b.send("Target.getTargets")["targetInfos"]}
        b.send("Input.dispatchKeyEvent", type="rawKeyDown", key="F2", code="F2", windowsVirtualKeyCode=113)
        b.send("Input.dispatchKeyEvent", type="keyUp", key="F2", code="F2", windowsVirtualKeyCode=113)
        deadline = time.monotonic() + 10
        opened = []
        while not opened and time.monotonic() < deadline:
            opened = [t for t in b.send("Target.getTargets")["targetInfos"]
                      if t["targetId"] not in before and t["url"].endswith("progress.html")]
            time.sleep(0.05)
        check("F2 opens the Progress page in a window of its own", len(opened) == 1, opened)
        check("the drill's page keeps its focus on Start", page.js("__t.focused()") == "Start", page.js("__t.focused()"))
        # That window closed again, and this page at the front, where it is drawn (and shot).
        for target in opened:
            b.send("Target.closeTarget", targetId=target["targetId"])
        b.send("Page.bringToFront")
        page.wait("document.visibilityState === 'visible'")
        # The record, put into the origin's IndexedDB as the drill's page keeps it.
        b.evaluate(PUT_RECORD % json.dumps(drills), await_promise=True)
        b.evaluate("window.__replaced = true")
        b.send("Page.navigate", url=server.url + "progress.html")
        summary = b.wait_for(PROGRESS_READY, PATIENCE)
        check("the summary is the record's", summary == expected_summary(path, 3), (summary, expected_summary(path, 3)))
        check("the summary has the focus, the page's first text",
              b.evaluate("document.activeElement && document.activeElement.id") == "summary")
        cells = b.evaluate("[...document.getElementById('facts').tBodies[0].rows].map(r => [...r.cells].slice(1).map(c => c.getAttribute('aria-label')))")
        want = expected_facts(path)
        differ = [(r + 1, c + 1) for r in range(9) for c in range(9) if cells[r][c] != want[r + 1, c + 1]]
        check("the 81 fact cells are the record's", not differ, differ[:5])
        rows = b.evaluate("[...document.getElementById('drills').tBodies[0].rows].slice(0, 20).map(r => [...r.cells].map(c => c.textContent))")
        check("the list's rows are the record's, newest first", rows == expected_rows(path, 20), rows[:2])
        shapes = b.evaluate("document.querySelectorAll('#chart rect').length")
        check("the chart is drawn as SVG (%s rectangles)" % shapes, shapes and shapes > 10)
        tree = b.send("Accessibility.getFullAXTree")["nodes"]
        headers = [name(n) for n in tree if role(n) == "columnheader" and name(n).startswith("Column digit")]
        row_headers = [name(n) for n in tree if role(n) == "rowheader"]
        check("the table of facts has its column and row headers",
              headers == ["Column digit %d" % c for c in range(1, 10)] and row_headers == ["Row digit %d" % r for r in range(1, 10)],
              (headers, row_headers))
        check("the table of facts is a table named by its caption",
              any(role(n) == "table" and name(n).startswith("Facts: median seconds") for n in tree))
        # Another length, chosen on the page.
        b.evaluate("(() => { const s = document.getElementById('length'); s.value = '5'; s.dispatchEvent(new Event('change')); })()")
        middle = b.wait_for("document.getElementById('summary').textContent.startsWith('Middle') && document.getElementById('summary').textContent", 5)
        check("the Middle summary is the record's", middle == expected_summary(path, 5), (middle, expected_summary(path, 5)))
        check_axe(page, "on the Progress page")
        check_progress_themes(page, sys.argv[1])
        b.send("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
        check_export(page, downloads, drills)
    finally:
        page.close()


def play_short_sheet(page):
    """Start and the 30 sums of a short sheet typed with real keys, read off the sheet; whether
    the clock stopped on the last one."""
    page.key("Enter")
    page.wait("__t.focused() === 'entry' && __t.seconds() !== null", PATIENCE)
    cols, rows = page.digits()
    for r in range(3):
        for c in range(10):
            page.type(str(rows[r] + cols[c]))
            page.key("Enter")
    return page.wait("JSON.stringify(__t.selected()) === '[[1,1]]' && __t.sheet()[3][10] !== ''", PATIENCE)


# What an open Progress page counts meanwhile: whether it was loaded anew, brought to the front
# or shown again (which also read the record before the page listened for drills written).
WATCH_PROGRESS = """(() => { window.__same = true; window.__fronted = 0;
    addEventListener('focus', () => __fronted++); document.addEventListener('visibilitychange', () => __fronted++); return true; })()"""
LIVE_STATE = "[window.__same === true, window.__fronted, document.visibilityState, document.getElementById('summary').textContent," \
    " document.getElementById('drills').tBodies[0].rows.length]"


def test_progress_live(server):
    """A Progress page open in a window beside the drill's page, both visible: a short sheet
    played in the drill's page shows on the Progress page (its summary and its list) at once,
    with no reload, no focus and no showing again."""
    page = Page(server)
    tab = None
    try:
        tab = page.browser.open_window(server.url + "progress.html")
        tab.send("Runtime.enable")
        empty = tab.wait_for(PROGRESS_READY, PATIENCE)
        check("the Progress page opens beside the drill's on an empty record", empty and empty.startswith("No sheets yet"), empty)
        tab.evaluate(WATCH_PROGRESS)
        check("the drill's page and the Progress page are both visible",
              page.js("document.visibilityState") == "visible" and tab.evaluate("document.visibilityState") == "visible",
              (page.js("document.visibilityState"), tab.evaluate("document.visibilityState")))
        played = play_short_sheet(page)
        check("a short sheet is played to its end in the drill's page", played, page.sheet())
        shown = int(page.js("__t.seconds()") or 0)
        after = tab.wait_for("document.getElementById('drills').tBodies[0].rows.length === 1 && %s" % LIVE_STATE, PATIENCE)
        want = "Short: best %s s" % shown
        check("the open Progress page shows the sheet at once: %r, one drill in its list" % (after and after[3]),
              after and after[3].startswith(want) and after[4] == 1, (after, want))
        check("... without being loaded anew, brought to the front or shown again",
              after and after[0] and after[1] == 0 and after[2] == "visible", after)
        # A second sheet, to a list of two.
        page.click("button", "Start")
        page.wait("__t.sheet()[1][1] === '' && __t.focused() === 'entry'")
        cols, rows = page.digits()
        page.key("Backspace")
        page.key("Backspace")
        page.key("Backspace")
        page.type(str(rows[0] + cols[0]))
        page.key("Enter")
        page.wait("__t.selected()[0][1] === 2")
        page.click("button", "Start")
        second = tab.wait_for("document.getElementById('drills').tBodies[0].rows.length === 2 && %s" % LIVE_STATE, PATIENCE)
        check("a sheet left by Start after one answer shows too, a second row in the list, not done",
              second and second[0] and tab.evaluate("document.getElementById('drills').tBodies[0].rows[0].cells[4].textContent") == "not done",
              second)
    finally:
        if tab:
            tab.close()
        page.close()


# The window's controls and the sheet's cells.
WINDOW_ELEMENTS = "#numora [data-control], #numora [data-control] *, #numora td, #numora th"


def test_prerendered(server):
    """The page's HTML holds the launch window as the core opens it: with scripts off, every
    control stands at its place with its text, as the core's own window then does."""
    controls = """[...document.querySelectorAll('#numora [data-control], #numora td, #numora th')].map((e) => { const r = e.getBoundingClientRect();
        return [e.dataset.control || e.id, e.tagName, e.hidden, e.textContent, [r.left, r.top, r.width, r.height]]; })"""
    browser = Browser()
    try:
        browser.send("Page.enable")
        browser.send("Emulation.setScriptExecutionDisabled", value=True)
        browser.send("Page.navigate", url=server.url + "index.html")
        browser.wait_event("Page.loadEventFired")
        browser.send("Emulation.setScriptExecutionDisabled", value=False)
        built = browser.evaluate(controls)
        browser.send("Page.navigate", url=server.url + "index.html")
        browser.wait_for("!document.querySelector('[data-prerendered]') && document.activeElement.textContent === 'Start'", 30)
        live = browser.evaluate(controls)
        check("the page's HTML holds the launch window, %d elements, as the core builds it" % len(built or []),
              built and len(built) > 40 and built == live,
              next(((a, b) for a, b in zip(built or [], live or []) if a != b), (len(built or []), len(live or []))))
    finally:
        browser.close()


def test_failures(folder):
    """A server without numora.wasm: the page says that it is not found. A slow numora.wasm: the
    page shows that Numora is loading until it comes, then the core takes over the window that
    the page's HTML holds, element for element."""
    server = Server(folder, missing=["numora.wasm"])
    browser = Browser()
    try:
        browser.send("Page.navigate", url=server.url + "index.html")
        said = browser.wait_for("document.querySelector('#numora [role=alert]')?.textContent", 10)
        check("numora.wasm missing: the page says that it was not found (404)",
              said and "numora.wasm was not found" in said and "404" in said, said)
    finally:
        browser.close()
        server.close()
    server = Server(folder, slow={"numora.wasm": 3})
    browser = Browser()
    try:
        browser.send("Runtime.enable")
        browser.send("Page.navigate", url=server.url + "index.html")
        browser.wait_for("document.readyState !== 'loading'", 10)
        early = browser.evaluate("[document.getElementById('numora').innerText, !!(window.Module && Module.ready)]")
        # Each element of the window that the page's HTML holds, marked before the core starts.
        held = browser.evaluate("[...document.querySelectorAll(%r)].map((e) => { e.__held = true; return 0; }).length"
                                % WINDOW_ELEMENTS)
        status = browser.wait_for("document.querySelector('.loading')"
                                  " && getComputedStyle(document.querySelector('.loading')).visibility === 'visible'"
                                  " && !(window.Module && Module.ready) && document.querySelector('.loading').textContent", 10)
        later = browser.wait_for("!document.querySelector('[data-prerendered]') && document.activeElement.textContent === 'Start'"
                                 " && [...document.querySelectorAll('#numora button')].some((b) => b.textContent === 'Start')", 20)
        check("numora.wasm slow to come: the page shows the window meanwhile (%r) and says %r, then the core takes over"
              % (early[0][:20], status), early[0].strip() and not early[1] and status and later, (early, status, later))
        taken = browser.evaluate("[...document.querySelectorAll(%r)].map((e) => !!e.__held)" % WINDOW_ELEMENTS)
        check("the core took over the %d elements of the window in the page's HTML, none built anew" % held,
              held > 40 and taken == [True] * held, (held, taken))
    finally:
        browser.close()
        server.close()


# The state after the input that came before the core: the focus, the option checked, the rows
# of the sheet, the entry box as it shows and as the core holds it, the first cell, the sign and
# the tones started.
AFTER_QUEUE = ("({focused: __t.focused(), checked: __t.checked(), rows: __t.sheet().length - 1, entry: __t.entry().value,"
               " text: __t.text(), cell: __t.sheet()[1][1], sign: __t.shown(document.querySelector('#numora img')),"
               " tones: __tones.length})")


def queued_input(page, server, click_first):
    """Real input sent while the server holds numora.wasm back, until it has all been sent:
    `click_first`: a click on Long, Up (Middle), Tab (Start), Enter; else Tab four times (Short),
    Down (Middle), Tab (Start), Space, and the click on Long last. Then 1, 2, Backspace, 3 and a
    refused x. Checks that none of it acted before the core started and that all of it acted
    once, in order, after."""
    # The page has been parsed, its window is there.
    page.wait("document.readyState !== 'loading' && !!document.querySelector('#numora [data-control]')", 10)
    if click_first:
        page.click("label", "Long")
        page.repeat("ArrowUp", 1)
        page.key("Tab")
        page.key("Enter")
    else:
        page.repeat("Tab", 4)
        page.key("ArrowDown")
        page.key("Tab")
        page.key("Space")
    page.type("12")
    page.key("Backspace")
    page.type("3x")
    if not click_first:
        page.click("label", "Long")
    early = page.js("({core: !!(window.Module && Module.ready), queued: window.numoraQueue ? numoraQueue.events.filter((e) => e.type !== 'mousedown').length : 0,"
                    " focus: document.activeElement === document.body, checked: __t.checked(), tones: __tones.length})")
    check("before the core starts the page takes the input (%d events) and the browser does nothing with it:"
          " no focus moved, Short still checked, no tone" % early["queued"],
          early == {"core": False, "queued": 9 if click_first else 13, "focus": True, "checked": "Short",
                                  "tones": 0}, early)
    server.release()
    page.wait("window.Module && Module.ready && window.numoraQueue && numoraQueue.stopped && __t.focused() !== 'Start'", 20)
    state = page.js(AFTER_QUEUE)
    # Middle was chosen before Start, and Long during the drill last: the answer stays.
    want = {"focused": "entry" if click_first else "Long", "checked": "Middle" if click_first else "Long",
            "rows": 5 if click_first else 10, "entry": "13", "text": "13", "cell": "13", "sign": True, "tones": 1}
    check("once the core starts it plays all of it in order: %s; the drill runs, 1 2 Backspace 3 shows 13 in the"
          " entry box, the core's text and the cell, the x is refused with the sign and one tone"
          % ("the click on Long, Up to Middle, Tab to Start, Enter" if click_first
             else "Tab to Short, Down to Middle, Tab to Start, Space, and the click on Long last"),
          state == want, (state, want))
    page.click_at(*page.js("__t.centre(__t.entry())"))
    page.key("End")
    page.type("4")
    typed = page.js("[__t.entry().value, __t.text()]")
    check("after it the input is the page's again, each key typed once", typed == ["134", "134"], typed)


def test_queued_input(folder):
    """Input before the core has started: keys and a click sent while numora.wasm is held back
    are played in order once the core has taken over the window, each once."""
    server = Server(folder, held={"numora.wasm"})
    page = Page(server, load=False)
    try:
        page.browser.send("Page.navigate", url=server.url + "index.html")
        queued_input(page, server, click_first=True)
    finally:
        page.close()
        server.close()


# ---- Firefox ESR over WebDriver BiDi ----


def test_firefox_views(server):
    """At 200 % and 400 % zoom Start brings the entry box into view and a refused key
    the sign; on a 360 px view touches play the drill. (BiDi sizes the view and its pixel ratio;
    it has no phone's keyboard with key code 229, which the Chromium cases cover.)"""
    for zoom, (width, height) in ((200, (320, 240)), (400, (160, 120))):
        page = FirefoxPage(server, width, height)
        try:
            page.browser.set_view(width, height, zoom / 100)
            zoomed_drill(page, zoom)
        finally:
            page.close()
    page = FirefoxPage(server, 360, 640)
    try:
        touched_drill(page)
        page.tap(*page.js("__t.centre(document.querySelectorAll('#numora tr')[3].children[4])"))
        state = page.js("[__t.selected(), __t.focused()]")
        check("a touch on the cell of row 3, column 4 selects it, the focus in the entry box", state == [[[3, 4]], "entry"],
              state)
    finally:
        page.close()


def test_firefox_colours(server):
    """With its colours forced on every page (its own high-contrast setting) the current
    cell shows in the system's selection colours; with its content in a dark scheme the seconds
    are readable and axe-core finds nothing."""
    page = FirefoxPage(server, prefs={"browser.display.document_color_use": 2})
    try:
        check("Firefox forces its colours on the page", page.js("matchMedia('(forced-colors: active)').matches"))
        forced_colours_case(page)
    finally:
        page.close()
    page = FirefoxPage(server, prefs={"layout.css.prefers-color-scheme.content-override": 0})
    try:
        check("Firefox shows the page in a dark scheme", page.js("matchMedia('(prefers-color-scheme: dark)').matches"))
        dark_case(page)
    finally:
        page.close()


def test_firefox_from_a_file(folder):
    """Opened from a file, the page loads the numora.wasm beside it and plays."""
    server = Server(folder)
    browser = Firefox()
    try:
        browser.preload(HARNESS)
        browser.navigate("file://" + os.path.abspath(os.path.join(folder, "index.html")))
        opened = browser.wait_for("window.__t && !document.querySelector('[data-prerendered]') && __t.focused() === 'Start'", 30)
        browser.keys("\ue006")
        started = browser.wait_for("__t.focused() === 'entry' && __t.seconds() !== null", 5)
        check("opened from a file, Firefox plays the page: the window opens and Start begins a drill",
              opened and started, browser.evaluate("document.getElementById('numora').innerText.slice(0, 80)"))
    finally:
        browser.close()
        server.close()


def test_firefox_failures(folder):
    """A server without numora.wasm, and a slow numora.wasm, as in Chromium."""
    server = Server(folder, missing=["numora.wasm"])
    browser = Firefox()
    try:
        browser.navigate(server.url + "index.html")
        said = browser.wait_for("document.querySelector('#numora [role=alert]')?.textContent", 10)
        check("numora.wasm missing: the page says that it was not found (404)",
              said and "numora.wasm was not found" in said and "404" in said, said)
    finally:
        browser.close()
        server.close()
    server = Server(folder, slow={"numora.wasm": 3})
    browser = Firefox()
    try:
        browser.navigate(server.url + "index.html")
        early = browser.evaluate("[document.getElementById('numora').innerText, !!(window.Module && Module.ready)]")
        held = browser.evaluate("[...document.querySelectorAll(%r)].map((e) => { e.__held = true; return 0; }).length"
                                % WINDOW_ELEMENTS)
        later = browser.wait_for("!document.querySelector('[data-prerendered]') && document.activeElement.textContent === 'Start'"
                                 " && [...document.querySelectorAll('#numora button')].some((b) => b.textContent === 'Start')", 20)
        check("numora.wasm slow to come: the page shows the window meanwhile, then the core takes over",
              early[0].strip() and not early[1] and later, (early, later))
        taken = browser.evaluate("[...document.querySelectorAll(%r)].map((e) => !!e.__held)" % WINDOW_ELEMENTS)
        check("the core took over the %d elements of the window in the page's HTML, none built anew" % held,
              held > 40 and taken == [True] * held, (held, taken))
    finally:
        browser.close()
        server.close()


def test_firefox_queued_input(folder):
    """Input before the core has started, as in Chromium: Space on Start this time, and the
    click last, during the drill."""
    server = Server(folder, held={"numora.wasm"})
    page = FirefoxPage(server, load=False)
    try:
        page.browser.navigate(server.url + "index.html")
        queued_input(page, server, click_first=False)
    finally:
        page.close()
        server.close()


def test_firefox_progress(server):
    """The Progress page in Firefox: open in a window of its own beside the drill's page, it shows
    a sheet played there at once, without a reload; on a record put into IndexedDB its summary is
    the record's, and Export CSV… downloads files that Python's csv module reads back to the
    record's rows."""
    import tempfile
    from progress_figures import expected_summary

    downloads = tempfile.mkdtemp(prefix="numora-downloads-")
    page = FirefoxPage(server, prefs={
        "browser.download.folderList": 2, "browser.download.dir": downloads, "browser.download.useDownloadDir": True,
        "browser.download.always_ask_before_handling_new_types": False, "browser.download.alwaysOpenPanel": False,
        "browser.download.start_downloads_in_tmp_dir": False, "browser.helperApps.neverAsk.saveToDisk": "text/csv"})
    b = page.browser
    drill = b.context
    try:
        progress = b.send("browsingContext.create", type="window", background=True)["context"]
        b.context = progress
        b.navigate(server.url + "progress.html")
        empty = b.wait_for(PROGRESS_READY, PATIENCE)
        check("the Progress page opens in a window beside the drill's on an empty record",
              empty and empty.startswith("No sheets yet"), empty)
        b.evaluate(WATCH_PROGRESS)
        b.context = drill
        played = play_short_sheet(page)
        check("a short sheet is played to its end in the drill's page", played, page.sheet())
        b.context = progress
        after = b.wait_for("document.getElementById('drills').tBodies[0].rows.length === 1 && %s" % LIVE_STATE, PATIENCE)
        check("the open Progress page shows the sheet at once (%r), without being loaded anew or brought to the front"
              % (after and after[3]), after and after[3].startswith("Short: best ") and after[0] and after[1] == 0, after)
        b.send("browsingContext.close", context=progress)
        b.context = drill

        path, drills = progress_record(40)
        b.evaluate(PUT_RECORD % json.dumps(drills), await_promise=True)
        b.evaluate("window.__replaced = true")
        b.navigate(server.url + "progress.html")
        summary = b.wait_for(PROGRESS_READY, PATIENCE)
        check("the summary is the record's", summary == expected_summary(path, 3), (summary, expected_summary(path, 3)))
        check_export(page, downloads, drills)
    finally:
        page.close()


def test_firefox_progress_themes(server):
    """The Progress page in Firefox with its content in a dark scheme and with its colours forced
    (its own high-contrast setting), at a scale of 1 and 2: the core's dark colours, or the
    system's, on the screenshots (check_progress_look); axe-core finds nothing."""
    path, drills = progress_record(40)
    for theme, prefs in (("dark", {"layout.css.prefers-color-scheme.content-override": 0}),
                         ("forced", {"browser.display.document_color_use": 2})):
        page = FirefoxPage(server, prefs=prefs)
        b = page.browser
        try:
            b.evaluate(PUT_RECORD % json.dumps(drills), await_promise=True)
            b.evaluate("window.__replaced = true")
            b.navigate(server.url + "progress.html")
            b.wait_for(PROGRESS_READY, PATIENCE)
            for scale in (1, 2):
                b.set_view(900, 760, scale)
                check_progress_look(page, theme, scale, system_colours(page) if theme == "forced" else THEMES[theme], sys.argv[1])
            check_axe(page, "on the Progress page, %s" % theme)
        finally:
            page.close()


# The cases that run in both browsers on one page each; Firefox leaves out what BiDi cannot do.
SHARED = (test_launch, test_short_sheet, test_refused_and_wrong, test_keys_paste_and_ime, test_long_paste,
          test_tab_order, test_length_mid_drill, test_stop_and_exit)


def run_test(test, argument, browser="chromium"):
    """Runs one test, headed by the first line of its description; a protocol error fails it.
    Named tests only, where names are given: a test's name, or a browser's (chromium, firefox)
    for all of its tests."""
    wanted = sys.argv[2:]
    if wanted and test.__name__ not in wanted and browser not in wanted and browser + "." + test.__name__ not in wanted:
        return
    print("---- %s%s" % (engine, test.__doc__.split("\n")[0]))
    try:
        test(argument)
    except (ProtocolError, FirefoxError) as error:
        check(test.__name__ + " ran to its end", False, error)


def wanted(browser):
    names = sys.argv[2:]
    return not names or browser in names or any(n.startswith(browser + ".") for n in names) or (
        browser == "chromium" and any("." not in n and not n.startswith("test_firefox") for n in names)) or (
        browser == "firefox" and any(n.startswith("test_firefox") for n in names))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    global engine
    server = Server(sys.argv[1])
    started = time.monotonic()
    try:
        if wanted("chromium"):
            page = Page(server)
            try:
                # The record of the short sheet just played is read right after it.
                for test in (test_accessibility,) + SHARED[:2] + (test_record, test_best_before) + SHARED[2:]:
                    run_test(test, page)
            finally:
                page.close()
            for test, argument in ((test_zoom_and_dark, server), (test_colour_schemes, server),
                                   (test_zoom_and_phone, server), (test_prerendered, server), (test_no_scroll, server),
                                   (test_from_a_file, sys.argv[1]), (test_failures, sys.argv[1]), (test_queued_input, sys.argv[1]),
                                   (test_progress, server), (test_progress_live, server)):
                run_test(test, argument)
        if wanted("firefox"):
            engine = "Firefox: "
            page = FirefoxPage(server)
            try:
                for test in SHARED:
                    run_test(test, page, "firefox")
            finally:
                page.close()
            for test, argument in ((test_firefox_views, server), (test_firefox_colours, server), (test_firefox_progress, server),
                                   (test_firefox_progress_themes, server),
                                   (test_firefox_from_a_file, sys.argv[1]), (test_firefox_failures, sys.argv[1]),
                                   (test_firefox_queued_input, sys.argv[1])):
                run_test(test, argument, "firefox")
    finally:
        server.close()
    print("Browser tests: %.0f s" % (time.monotonic() - started))
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
