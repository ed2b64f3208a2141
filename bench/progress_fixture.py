#!/usr/bin/python3
"""Writes a record of many drills for the Progress window's benchmark, in Numora's schema:

    progress_fixture.py PATH [--drills N] [--days D]

N drills (default 100,000) spread evenly over the D days (default 3,650) before now, of every
length, each with all its answer cells, their times and a few wrong values, as a player of some
thirty sheets a day for ten years leaves it. Written in one transaction with Python's sqlite3.
"""

import argparse
import os
import random
import sqlite3
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "window"))
from progress_figures import SCHEMA, iso  # noqa: E402  the schema as the README documents it


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("path")
    parser.add_argument("--drills", type=int, default=100_000)
    parser.add_argument("--days", type=float, default=3650)
    args = parser.parse_args()
    if os.path.exists(args.path):
        os.remove(args.path)
    os.makedirs(os.path.dirname(os.path.abspath(args.path)), exist_ok=True)
    rng = random.Random(1)
    db = sqlite3.connect(args.path)
    db.executescript(SCHEMA)
    now_ms = int(time.time() * 1000)
    step = args.days * 86400 * 1000 / args.drills
    drills, answers, wrongs = [], [], []
    for i in range(args.drills):
        begun = now_ms - int((args.drills - i) * step)
        rows = (3, 5, 10)[i % 3]
        cols = "".join(str(rng.randint(1, 9)) for _ in range(10))
        row_digits = "".join(str(rng.randint(1, 9)) for _ in range(rows))
        done = i % 9 != 4
        total, right, wrong = 0, 0, 0
        for r in range(1, rows + 1):
            for c in range(1, 11):
                ms = rng.randint(600, 4000) if done or rng.random() < 0.5 else None
                if ms is not None:
                    total += ms
                    right += 1
                answers.append((i + 1, r, c, ms))
                if rng.random() < 0.05:
                    wrongs.append((i + 1, r, c, rng.randint(0, 60000), str(rng.randint(2, 19))))
                    wrong += 1
        drills.append((i + 1, iso(begun, 60), begun, 60, rows, cols, row_digits, total // 1000, right, int(done),
                       int(not done), 0, wrong))
    db.executemany("INSERT INTO drill (id, begun, begun_unix_ms, utc_offset_min, rows, col_digits, row_digits,"
                   " seconds, cells_right, done, stopped, length_changed, wrong, refused)"
                   " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,0)", drills)
    db.executemany("INSERT INTO answer VALUES (?,?,?,?)", answers)
    db.executemany("INSERT INTO wrong VALUES (?,?,?,?,?)", wrongs)
    db.commit()
    db.close()
    print(f"{args.drills} drills, {len(answers)} answer cells, {len(wrongs)} wrong values: {args.path}")


if __name__ == "__main__":
    main()
