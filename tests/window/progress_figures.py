"""What the Progress window must show, computed from a record's database with Python's sqlite3
and nothing of Numora's: a fixture of drills written in the record's schema, and the summary,
the cells of the table of facts and the rows of the list that it gives. Shared by the window
tests (progress_test.py, orca_test.py), the browser's (web/testing/page_test.py) and the
benchmark's fixture (bench/progress_fixture.py)."""

import datetime
import os
import random
import sqlite3
import time

LENGTHS = {3: "Short", 5: "Middle", 10: "Long"}
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]

# The record's schema, version 1, as the README documents it.
SCHEMA = """
CREATE TABLE drill (id INTEGER PRIMARY KEY, begun TEXT NOT NULL, begun_unix_ms INTEGER NOT NULL,
    utc_offset_min INTEGER NOT NULL, rows INTEGER NOT NULL, col_digits TEXT NOT NULL,
    row_digits TEXT NOT NULL, seconds INTEGER NOT NULL, cells_right INTEGER NOT NULL,
    done INTEGER NOT NULL, stopped INTEGER NOT NULL, length_changed INTEGER NOT NULL,
    wrong INTEGER NOT NULL, refused INTEGER NOT NULL);
CREATE TABLE answer (drill INTEGER NOT NULL REFERENCES drill (id) ON DELETE CASCADE, row INTEGER NOT NULL,
    col INTEGER NOT NULL, ms INTEGER, PRIMARY KEY (drill, row, col)) WITHOUT ROWID;
CREATE TABLE wrong (drill INTEGER NOT NULL REFERENCES drill (id) ON DELETE CASCADE, row INTEGER NOT NULL,
    col INTEGER NOT NULL, at_ms INTEGER NOT NULL, value TEXT NOT NULL);
CREATE INDEX wrong_by_drill ON wrong (drill);
CREATE TABLE refused (drill INTEGER NOT NULL REFERENCES drill (id) ON DELETE CASCADE, at_ms INTEGER NOT NULL,
    key INTEGER NOT NULL);
CREATE INDEX refused_by_drill ON refused (drill);
PRAGMA user_version = 1;
"""


def database_path(data_home):
    return os.path.join(data_home, "numora", "numora.sqlite")


def iso(unix_ms, offset_min):
    moment = datetime.datetime.fromtimestamp(unix_ms / 1000, datetime.timezone(datetime.timedelta(minutes=offset_min)))
    return moment.isoformat(timespec="milliseconds")


def make_fixture(path, count, seed=5):
    """`count` drills over the 45 days before now, of every length and at three offsets from
    UTC, each with its cells, their times and some wrong values."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    rng = random.Random(seed)
    db = sqlite3.connect(path)
    db.executescript(SCHEMA)
    now_ms = int(time.time() * 1000)
    for i in range(count):
        # Well clear of the 30 days' edge, and never in the future.
        days = rng.choice([rng.uniform(0.05, 29.5), rng.uniform(30.5, 45)])
        begun = now_ms - int(days * 86400 * 1000)
        offset = rng.choice([60, -300, 0, 330])
        rows = rng.choice([3, 5, 10])
        cols = "".join(str(rng.randint(1, 9)) for _ in range(10))
        row_digits = "".join(str(rng.randint(1, 9)) for _ in range(rows))
        done = rng.random() > 0.15
        cells, wrongs, total = [], [], 0
        for r in range(1, rows + 1):
            for c in range(1, 11):
                right = done or rng.random() > 0.5
                ms = rng.randint(600, 6000) if right else None
                total += ms or 0
                cells.append((r, c, ms))
                for _ in range(rng.choice([0, 0, 0, 0, 1, 2])):
                    wrongs.append((r, c, rng.randint(0, 60000), str(rng.randint(2, 19))))
        seconds = total // 1000
        cur = db.execute(
            "INSERT INTO drill (begun, begun_unix_ms, utc_offset_min, rows, col_digits, row_digits, seconds,"
            " cells_right, done, stopped, length_changed, wrong, refused) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,0)",
            (iso(begun, offset), begun, offset, rows, cols, row_digits, seconds,
             sum(1 for cell in cells if cell[2] is not None), int(done), int(not done), 0, len(wrongs)))
        drill = cur.lastrowid
        db.executemany("INSERT INTO answer VALUES (?,?,?,?)", [(drill, *cell) for cell in cells])
        db.executemany("INSERT INTO wrong VALUES (?,?,?,?,?)", [(drill, *w) for w in wrongs])
    db.commit()
    db.close()


# ---- The figures, computed from the database ----

def local(unix_ms, offset_min):
    return datetime.datetime.fromtimestamp(unix_ms // 1000, datetime.timezone.utc) + datetime.timedelta(minutes=offset_min)


def lower_median(values):
    return sorted(values)[(len(values) - 1) // 2]


def tenths(ms):
    t = (ms + 50) // 100
    return f"{t // 10}.{t % 10}"


def drills_of(path):
    db = sqlite3.connect(path)
    rows = db.execute("SELECT id, begun_unix_ms, utc_offset_min, rows, seconds, done, wrong, row_digits, col_digits"
                      " FROM drill ORDER BY begun_unix_ms").fetchall()
    db.close()
    return rows


def expected_summary(path, rows):
    name = LENGTHS[rows]
    done = [d for d in drills_of(path) if d[3] == rows and d[5]]
    now = time.time()
    today = local(int(now * 1000), time.localtime(now).tm_gmtoff // 60).date()
    count = sum(1 for d in done if local(d[1], d[2]).date() == today)
    sheets = f"{count} sheet" + ("" if count == 1 else "s")
    if not done:
        return f"{name}: no sheet done yet. Today: {sheets}."
    best = min(done, key=lambda d: (d[4], d[1]))
    day = local(best[1], best[2])
    last = [d[4] for d in done[-7:]]
    recent = f"Last sheet: {last[0]} s." if len(done) == 1 else f"Last {len(last)} sheets: median {lower_median(last)} s."
    return f"{name}: best {best[4]} s ({day.day} {MONTHS[day.month - 1]}). {recent} Today: {sheets}."


def expected_medians(path):
    """The lower median of each sum's right answers over the last 30 days, in milliseconds; None
    for a sum with no right answer."""
    db = sqlite3.connect(path)
    since = (int(time.time()) - 30 * 86400) * 1000
    times = {}
    for row_digits, col_digits, r, c, ms in db.execute(
            "SELECT d.row_digits, d.col_digits, a.row, a.col, a.ms FROM answer a JOIN drill d ON d.id = a.drill"
            " WHERE d.begun_unix_ms >= ? AND a.ms IS NOT NULL", (since,)):
        times.setdefault((int(row_digits[r - 1]), int(col_digits[c - 1])), []).append(ms)
    db.close()
    return {(r, c): lower_median(times[r, c]) if (r, c) in times else None for r in range(1, 10) for c in range(1, 10)}


def expected_facts(path):
    db = sqlite3.connect(path)
    since = (int(time.time()) - 30 * 86400) * 1000
    times, wrong = {}, {}
    for row_digits, col_digits, r, c, ms in db.execute(
            "SELECT d.row_digits, d.col_digits, a.row, a.col, a.ms FROM answer a JOIN drill d ON d.id = a.drill"
            " WHERE d.begun_unix_ms >= ?", (since,)):
        if ms is not None:
            times.setdefault((int(row_digits[r - 1]), int(col_digits[c - 1])), []).append(ms)
    for row_digits, col_digits, r, c in db.execute(
            "SELECT d.row_digits, d.col_digits, w.row, w.col FROM wrong w JOIN drill d ON d.id = w.drill"
            " WHERE d.begun_unix_ms >= ?", (since,)):
        key = (int(row_digits[r - 1]), int(col_digits[c - 1]))
        wrong[key] = wrong.get(key, 0) + 1
    db.close()
    cells = {}
    for r in range(1, 10):
        for c in range(1, 10):
            w = wrong.get((r, c), 0)
            wrong_words = f"{w} wrong"
            if (r, c) in times:
                said = f"{tenths(lower_median(times[r, c]))} s" + (f", {wrong_words}" if w else "")
            else:
                said = f"no right answer yet, {wrong_words}" if w else "no answer yet"
            cells[r, c] = f"{r} + {c}: {said}"
    return cells


def expected_rows(path, count):
    rows = []
    for _, begun, offset, sheet_rows, seconds, done, wrong, _, _ in reversed(drills_of(path)[-count:]):
        rows.append([local(begun, offset).strftime("%Y-%m-%d %H:%M"), LENGTHS[sheet_rows], str(seconds), str(wrong),
                     "done" if done else "not done"])
    return rows


