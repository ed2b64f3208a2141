#!/usr/bin/python3
"""Checks for run-tests.sh that are easier in Python than in the shell.

  checks.py pe EXE VERSION VERSION_TEXT   the version record, icons and manifest of Numora.exe
  checks.py syscolour USER_REG NAME       a system colour of the Wine prefix, as "r g b"
  checks.py pixel PPM X Y                 one pixel of a screenshot, as "r g b"
  checks.py count PPM X0 Y0 X1 Y1 KIND    how many pixels of a rectangle are of a KIND of colour
                                          (yellow, red, dark or light); X1 and Y1 are excluded
  checks.py clipboard-owner               the X window that owns the clipboard on $DISPLAY (0: none)
  checks.py fixture DB COUNT              a record of COUNT drills over the last 45 days, in the
                                          record's schema (tests/window/progress_figures.py)
  checks.py fact-name DB ROW COL          the words of one fact cell, computed from the database
  checks.py facts DB READOUT              the table of facts as read_accessible.exe progress read
                                          it, against the figures computed from the database
  checks.py progress-shot PPM READOUT COLOURS DB SCALE
                                          a screenshot of the Progress window against the colours
                                          of its theme (theme_colours.exe) and the database

`pe`, `facts` and `progress-shot` print one line per behaviour, "PASS what" or "FAIL what: why", for the script to count.
It needs pefile (Debian's python3-pefile).
"""

import os
import re
import struct
import sys

# The figures of the Progress window, computed from a database with sqlite3 and nothing of
# Numora's, as the Qt window's tests compute them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "window"))

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


def resource_data(pe, type_id, res_id):
    """The bytes of the first language of a numbered resource, or None."""
    for rtype in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if rtype.id != type_id:
            continue
        for entry in rtype.directory.entries:
            if entry.id == res_id:
                lang = entry.directory.entries[0]
                return pe.get_data(lang.data.struct.OffsetToData, lang.data.struct.Size)
    return None


def icon_group(pe, group_id):
    """The entries of an icon group as (width, height, bit count, icon id)."""
    data = resource_data(pe, RT_GROUP_ICON, group_id)
    if data is None:
        return None
    _, _, count = struct.unpack_from("<HHH", data, 0)
    entries = []
    for i in range(count):
        w, h, _, _, _, bits, _, icon_id = struct.unpack_from("<BBBBHHIH", data, 6 + 14 * i)
        entries.append((w or 256, h or 256, bits, icon_id))
    return entries


def check_pe(path, version, version_text):
    """One line per behaviour; each names every expectation that it found unmet."""
    import pefile

    def report(what, problems):
        print(("PASS " + what) if not problems else ("FAIL " + what + ": " + "; ".join(problems)))

    pe = pefile.PE(path)

    # The version record.
    problems = []
    numbers = ([int(n) for n in version.split(".")] + [0, 0, 0, 0])[:4]
    wanted = ((numbers[0] << 16) | numbers[1], (numbers[2] << 16) | numbers[3])
    fixed = pe.VS_FIXEDFILEINFO[0] if hasattr(pe, "VS_FIXEDFILEINFO") else None
    if fixed is None:
        problems.append("no fixed file info")
    else:
        for name, got in [("FILEVERSION", (fixed.FileVersionMS, fixed.FileVersionLS)),
                          ("PRODUCTVERSION", (fixed.ProductVersionMS, fixed.ProductVersionLS))]:
            if got != wanted:
                problems.append("%s is %d.%d.%d.%d" % (name, got[0] >> 16, got[0] & 0xFFFF, got[1] >> 16, got[1] & 0xFFFF))
    strings, translations = {}, []
    for info in getattr(pe, "FileInfo", [[]])[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                strings[table.LangID.decode().upper()] = {
                    k.decode(): v.decode() for k, v in table.entries.items()}
        elif info.Key == b"VarFileInfo":
            for var in info.Var:
                translations.append(var.entry.get(b"Translation"))
    table = strings.get("041104B0")
    if table is None:
        problems.append("no string table 041104B0 (tables: %s)" % list(strings))
        table = {}
    for key, value in [("FileVersion", version_text), ("ProductVersion", version_text),
                       ("ProductName", "Numora"), ("InternalName", "Numora"),
                       ("OriginalFilename", "Numora.exe")]:
        if table.get(key) != value:
            problems.append("%s is %r, not %r" % (key, table.get(key), value))
    if not table.get("FileDescription", "").strip():
        problems.append("no FileDescription")
    if "0x0411 0x04b0" not in translations:
        problems.append("translations %s" % translations)
    report("version record %s / %s, strings of 041104B0, translation 0x0411 1200" % (version, version_text),
           problems)

    # The icons.
    problems = []
    group = icon_group(pe, 1)
    if group is None:
        problems.append("no icon group 1")
        group = []
    sizes = {(w, h, bits) for w, h, bits, _ in group}
    for w, h, bits in [(16, 16, 32), (32, 32, 32), (48, 48, 32), (64, 64, 32), (256, 256, 32), (32, 32, 8)]:
        if (w, h, bits) not in sizes:
            problems.append("no %dx%d %d-bit image (has %s)" % (w, h, bits, sorted(sizes)))
    for w, h, bits, icon_id in group:
        if (w, h, bits) == (32, 32, 8):
            image = resource_data(pe, RT_ICON, icon_id) or b""
            header = struct.unpack_from("<IiiHH", image, 0) if len(image) >= 16 else None
            # A BMP icon image is twice its height: the colour bitmap over the 1-bit AND mask.
            if header is None or header[0] != 40 or header[2] != 64 or header[4] != 8:
                problems.append("the 8-bit image is no palettized bitmap with a mask: %s" % (header,))
    groups = [e for t in pe.DIRECTORY_ENTRY_RESOURCE.entries if t.id == RT_GROUP_ICON
              for e in t.directory.entries]
    if not groups or groups[0].id != 1:
        problems.append("the first icon group, the shell's icon, is %s" % (groups and (groups[0].id or groups[0].name)))
    warning = {(w, h, bits) for w, h, bits, _ in icon_group(pe, 2) or []}
    for w, h, bits in [(32, 32, 32), (32, 32, 8)]:
        if (w, h, bits) not in warning:
            problems.append("no %dx%d %d-bit warning sign in icon group 2 (has %s)" % (w, h, bits, sorted(warning)))
    for w, h, bits, icon_id in group:
        if (w, h) == (256, 256) and not (resource_data(pe, RT_ICON, icon_id) or b"").startswith(b"\x89PNG"):
            problems.append("the 256 px image is no PNG")
    report("icons: application icon 1 first, with 16, 32, 48, 64 px, 256 px as PNG and 32 px 8-bit; warning sign 2, "
           "32 px and 32 px 8-bit",
           problems)

    # Every resource is tagged with the language of the version record.
    languages = {lang.id for t in pe.DIRECTORY_ENTRY_RESOURCE.entries for e in t.directory.entries
                 for lang in e.directory.entries}
    report("every resource in language 0x0411", [] if languages == {0x0411} else
           ["languages %s" % sorted(hex(l) for l in languages)])

    # The manifest.
    manifest = (resource_data(pe, RT_MANIFEST, 1) or b"").decode("utf-8", "replace")
    report("manifest: common controls 6, dpiAware true/PM, PerMonitorV2",
           ["lacks %s" % needle for needle in
            ["Microsoft.Windows.Common-Controls", 'version="6.0.0.0"', "true/PM", "PerMonitorV2"]
            if needle not in manifest])

    # How it links.
    problems = []
    if pe.OPTIONAL_HEADER.Subsystem != 2:
        problems.append("subsystem %d" % pe.OPTIONAL_HEADER.Subsystem)
    system = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "comdlg32.dll", "imm32.dll", "msvcrt.dll",
              "oleacc.dll", "oleaut32.dll", "ole32.dll"}  # the last three: accessibility (MSAA)
    dlls = {entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT}
    if not dlls <= system:
        problems.append("imports %s" % sorted(dlls - system))
    report("GUI program that needs no DLL but the system's", problems)
    return 0


def syscolour(user_reg, name):
    """A colour of [Control Panel\\Colors] in a Wine prefix's user.reg."""
    section = False
    with open(user_reg, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("["):
                section = line.startswith("[Control Panel\\\\Colors]")
            elif section:
                m = re.match(r'"%s"="(\d+) (\d+) (\d+)"' % re.escape(name), line)
                if m:
                    print(" ".join(m.groups()))
                    return 0
    return 1


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    # P6, width, height, maximum value, then one byte per channel.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit("not an 8-bit P6 file: " + path)
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def pixel_of(image, x, y):
    width, height, pixels = image
    if not (0 <= x < width and 0 <= y < height):
        raise SystemExit("pixel %d,%d outside the %dx%d picture" % (x, y, width, height))
    i = 3 * (y * width + x)
    return tuple(pixels[i:i + 3])


KINDS = {
    # The sign's triangle.
    "yellow": lambda r, g, b: r > 200 and g > 150 and b < 100,
    # Label3's seconds.
    "red": lambda r, g, b: r > 180 and g < 90 and b < 90,
    # Text in black.
    "dark": lambda r, g, b: r < 100 and g < 100 and b < 100,
    # Text in white, as on the highlighted cell.
    "light": lambda r, g, b: r > 200 and g > 200 and b > 200,
    # A sheet's mark on the Progress window's chart, in the core's light colours.
    "mark": lambda r, g, b: (r, g, b) == (0x00, 0x72, 0xB2),
}


def clipboard_owner():
    import ctypes
    import ctypes.util
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        print("no display", file=sys.stderr)
        return 1
    print(x11.XGetSelectionOwner(display, x11.XInternAtom(display, b"CLIPBOARD", 0)))
    x11.XCloseDisplay(display)
    return 0


def report(what, problems):
    print(("PASS " + what) if not problems else ("FAIL " + what + ": " + "; ".join(problems[:6])
                                                 + (" (and %d more)" % (len(problems) - 6) if len(problems) > 6 else "")))


def readout_of(path):
    """read_accessible.exe progress's lines: the table, its rows and their places, the hit test."""
    table, rows, places, hit, chart = None, {}, {}, None, None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.startswith("table "):
                table = line[len("table "):]
            elif line.startswith("chart "):
                chart = tuple(int(v) for v in line.split()[1:5])
            elif line.startswith("row "):
                head, _, rest = line.partition(" ")[2].partition(" ")
                rows[int(head)] = rest
            elif line.startswith("place "):
                fields = line.split(" | ")
                r, c, role = fields[0].split()[1:4]
                places[int(r), int(c)] = {"role": int(role), "name": fields[1], "state": int(fields[2]),
                                          "rect": tuple(int(v) for v in fields[3].split())}
            elif line.startswith("hit "):
                hit = line
    return table, rows, places, hit, chart


def check_facts(db, readout_path):
    from progress_figures import expected_facts
    table, rows, places, hit, _ = readout_of(readout_path)
    facts = expected_facts(db)
    name = "Facts: median seconds to the right answer, last 30 days"
    report("MSAA: the table of facts is a table (role 24) named %r with ten rows, the header row first (reads: %s)"
           % (name, table), [] if table == "24 table | %s |  |  | rows 10" % name else ["reads %r" % table])
    problems = []
    if rows.get(0) != "28 row |  |  |  | children 9":
        problems.append("the header row reads %r" % rows.get(0))
    for c in range(1, 10):
        got = places.get((0, c))
        if not got or (got["role"], got["name"]) != (25, "Column digit %d" % c):
            problems.append("column header %d reads %r" % (c, got))
    report("MSAA: the header row (role 28) holds the nine column headers (role 25), named Column digit 1 to 9", problems)
    problems = []
    for r in range(1, 10):
        if rows.get(r) != "28 row | Row digit %d |  |  | children 10" % r:
            problems.append("row %d reads %r" % (r, rows.get(r)))
        got = places.get((r, 0))
        if not got or (got["role"], got["name"]) != (26, "Row digit %d" % r):
            problems.append("row header %d reads %r" % (r, got))
    report("MSAA: rows 1 to 9 (role 28) each begin with their row header (role 26), named Row digit 1 to 9", problems)
    problems = []
    for r in range(1, 10):
        for c in range(1, 10):
            got = places.get((r, c))
            if not got or got["role"] != 29 or got["name"] != facts[r, c]:
                problems.append("%d + %d reads %r, the database gives %r" % (r, c, got and got["name"], facts[r, c]))
    report("MSAA: the 81 cells (role 29) are named by the figures computed from the database (7 + 8: %r)"
           % facts[7, 8], problems)
    problems = []
    for r in range(0, 10):
        for c in range(0, 10):
            if (r, c) == (0, 0) or (r, c) not in places:
                continue
            x, y, w, h = places[r, c]["rect"]
            if c > 1 and (r, c - 1) in places:
                px_, _, pw, _ = places[r, c - 1]["rect"]
                if px_ + pw != x:
                    problems.append("%d,%d does not begin where %d,%d ends" % (r, c, r, c - 1))
            if r > 1 and (r - 1, c) in places:
                _, py, _, ph = places[r - 1, c]["rect"]
                if py + ph != y:
                    problems.append("%d,%d does not begin below %d,%d" % (r, c, r - 1, c))
    expected_hit = "hit 7 8 29 cell | %s |  |  | parent 28 row | Row digit 7" % facts[7, 8]
    if hit != expected_hit:
        problems.append("the hit test at the middle of 7 + 8 reads %r" % hit)
    report("MSAA: the places lie side by side in rows and columns on the screen, and a hit test finds its cell in its row",
           problems)
    return 0


def colours_of(path):
    colours = {"band": {}}
    with open(path) as f:
        for line in f:
            fields = line.split()
            if fields and fields[0] == "band":
                colours["band"][int(fields[1])] = (tuple(map(int, fields[2:5])), tuple(map(int, fields[5:8])))
            elif fields:
                colours[fields[0]] = tuple(map(int, fields[1:4]))
    return colours


LIMITS = [1000, 1500, 2000, 3000, 5000]  # the bands' upper limits: under 1 s, 1 to 1.5 s, ...


def check_progress_shot(ppm, readout_path, colours_path, db, scale):
    from progress_figures import expected_medians
    image = read_ppm(ppm)
    width, height, _ = image
    _, _, places, _, chart = readout_of(readout_path)
    colours = colours_of(colours_path)
    medians = expected_medians(db)

    def on_screen(rect):
        x, y, w, h = rect
        return x >= 0 and y >= 0 and x + w <= width and y + h <= height

    def count(rect, colour):
        x, y, w, h = rect
        return sum(1 for yy in range(y, y + h) for xx in range(x, x + w) if pixel_of(image, xx, yy) == colour)

    # Every cell on the screen is filled with the band of its median, or the empty cell's colour,
    # a point of it that no text covers.
    problems, seen = [], 0
    inset = max(4, 4 * scale)
    for r in range(1, 10):
        for c in range(1, 10):
            place = places.get((r, c))
            if not place or not on_screen(place["rect"]):
                continue
            seen += 1
            x, y, w, h = place["rect"]
            median = medians[r, c]
            want = colours["empty"] if median is None else colours["band"][sum(1 for limit in LIMITS if median >= limit)][0]
            got = pixel_of(image, x + inset, y + inset)
            if got != want:
                problems.append("%d + %d (median %s ms) is %s at %d,%d, not %s" % (r, c, median, got, x + inset, y + inset, want))
    if seen < 81:
        problems.append("only %d of 81 cells on the screen" % seen)
    report("the 81 cells are filled with the theme's band of the median that the database gives (scale %d)" % scale, problems)

    # The table's lines between the cells are the grid's colour, its headers written in its text
    # colour, and each band's figures in that band's own.
    problems = []
    for r, c in [(1, 2), (5, 5), (9, 9)]:
        place = places.get((r, c))
        if place and on_screen(place["rect"]):
            x, y, w, h = place["rect"]
            got = pixel_of(image, x, y + h // 2)
            if got != colours["grid"]:
                problems.append("the line left of %d + %d is %s, not %s" % (r, c, got, colours["grid"]))
    header = [places[0, c]["rect"] for c in range(1, 10) if (0, c) in places and on_screen(places[0, c]["rect"])]
    if len(header) != 9:
        problems.append("the header row is not on the screen")
    else:
        texts = sum(count(rect, colours["text"]) for rect in header)
        if texts < 9 * 3 * scale:
            problems.append("the column digits have %d pixels of the text colour %s" % (texts, colours["text"]))
    band_texts = {}
    for r in range(1, 10):
        for c in range(1, 10):
            median = medians[r, c]
            if median is not None and (r, c) in places and on_screen(places[r, c]["rect"]):
                band = sum(1 for limit in LIMITS if median >= limit)
                band_texts[band] = band_texts.get(band, 0) + count(places[r, c]["rect"], colours["band"][band][1])
    for band, pixels in sorted(band_texts.items()):
        # The figure's colour differs from the band's fill, so each pixel of it is writing.
        if pixels < 3 * scale:
            problems.append("the figures of band %d have %d pixels of their colour" % (band, pixels))
    report("the table's lines are the theme's grid colour %s, its headers in its text colour %s and the figures in "
           "their bands' (%d bands seen)" % (colours["grid"], colours["text"], len(band_texts)), problems)

    # The chart: most of it the theme's background, and the marks of the sheets in its colour.
    problems = []
    if not chart or not on_screen(chart):
        problems.append("the chart is not on the screen: %s" % (chart,))
    else:
        x, y, w, h = chart
        step = max(1, min(w, h) // 60)
        samples = [pixel_of(image, xx, yy) for yy in range(y, y + h, step) for xx in range(x, x + w, step)]
        back = sum(1 for p in samples if p == colours["back"])
        if back * 2 < len(samples):
            problems.append("%d of %d points of the chart are its background %s" % (back, len(samples), colours["back"]))
        if count(chart, colours["point"]) < 20:
            problems.append("no marks of the sheets in %s" % (colours["point"],))
    report("the chart's background is the theme's %s, its marks in %s" % (colours["back"], colours.get("point")), problems)

    # The scale: a cell is 60 by 34 logical pixels.
    cell = places.get((5, 5), {}).get("rect")
    report("a cell is %d x %d pixels at scale %d (is %s)" % (60 * scale, 34 * scale, scale, cell and cell[2:]),
           [] if cell and cell[2:] == (60 * scale, 34 * scale) else ["size %s" % (cell,)])
    return 0


def main(argv):
    if len(argv) == 2 and argv[1] == "clipboard-owner":
        return clipboard_owner()
    if len(argv) == 4 and argv[1] == "fixture":
        from progress_figures import make_fixture
        make_fixture(argv[2], int(argv[3]))
        return 0
    if len(argv) == 5 and argv[1] == "fact-name":
        from progress_figures import expected_facts
        print(expected_facts(argv[2])[int(argv[3]), int(argv[4])])
        return 0
    if len(argv) == 4 and argv[1] == "facts":
        return check_facts(argv[2], argv[3])
    if len(argv) == 7 and argv[1] == "progress-shot":
        return check_progress_shot(argv[2], argv[3], argv[4], argv[5], int(argv[6]))
    if len(argv) == 5 and argv[1] == "pe":
        return check_pe(argv[2], argv[3], argv[4])
    if len(argv) == 4 and argv[1] == "syscolour":
        return syscolour(argv[2], argv[3])
    if len(argv) == 5 and argv[1] == "pixel":
        print("%d %d %d" % pixel_of(read_ppm(argv[2]), int(argv[3]), int(argv[4])))
        return 0
    if len(argv) == 8 and argv[1] == "count" and argv[7] in KINDS:
        image = read_ppm(argv[2])
        x0, y0, x1, y1 = map(int, argv[3:7])
        kind = KINDS[argv[7]]
        print(sum(1 for y in range(y0, y1) for x in range(x0, x1) if kind(*pixel_of(image, x, y))))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
