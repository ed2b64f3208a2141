#!/usr/bin/python3
"""Summarises a results folder of bench/run.sh into a Markdown table on standard output.

Each run left a file PHASE/PROGRAM_NN.txt of "name value" lines. For each figure the table gives
the median of every program with its range (min-max) and interquartile range, the ratio of the
medians (numora / reference), the median and range of the ratios of the interleaved pairs, and
the goal with its verdict.
"""

import glob
import os
import re
import statistics
import sys


def load(folder, phase, program):
    """{name: [values]} pooled over the program's runs of the phase, and the run count."""
    values = {}
    files = sorted(glob.glob(os.path.join(folder, phase, f"{program}_*.txt")))
    per_run = []
    for f in files:
        run = {}
        for line in open(f, encoding="utf-8", errors="replace"):
            parts = line.split()
            if len(parts) != 2:
                continue
            try:
                v = float(parts[1])
            except ValueError:
                continue
            if parts[0].endswith("_ms") and v < 0:
                continue  # not seen (an Expose selected too late, a timeout)
            values.setdefault(parts[0], []).append(v)
            run.setdefault(parts[0], []).append(v)
        per_run.append(run)
    return values, per_run


def quartiles(xs):
    xs = sorted(xs)
    if len(xs) < 4:
        return xs[0], xs[-1]
    q = statistics.quantiles(xs, n=4, method="inclusive")
    return q[0], q[2]


def fmt(x, digits):
    return f"{x:.{digits}f}"


def spread(xs, digits):
    if not xs:
        return "–"
    med = statistics.median(xs)
    lo, hi = min(xs), max(xs)
    q1, q3 = quartiles(xs)
    return (f"{fmt(med, digits)} [{fmt(lo, digits)}–{fmt(hi, digits)}; "
            f"IQR {fmt(q1, digits)}–{fmt(q3, digits)}] (n={len(xs)})")


def paired_ratios(a_runs, b_runs, name):
    out = []
    for a, b in zip(a_runs, b_runs):
        if name in a and name in b and statistics.median(b[name]) > 0:
            out.append(statistics.median(a[name]) / statistics.median(b[name]))
    return out


def row(rows, label, a, b, digits, goal="", ok=None, a_runs=None, b_runs=None, name=None):
    ratio = pr = "–"
    if a and b and statistics.median(b) > 0:
        ratio = f"{statistics.median(a) / statistics.median(b):.3f}"
        if a_runs is not None:
            prs = paired_ratios(a_runs, b_runs, name)
            if prs:
                pr = f"{statistics.median(prs):.3f} [{min(prs):.3f}–{max(prs):.3f}]"
    verdict = "" if ok is None else ("met" if ok else "**MISSED**")
    rows.append((label, spread(a, digits), spread(b, digits) if b is not None else "–", ratio, pr,
                 goal, verdict))


def clock_rows(folder):
    rows = []
    for f in sorted(glob.glob(os.path.join(folder, "clock", "*.txt"))):
        kv = {}
        checks = []
        for line in open(f, encoding="utf-8", errors="replace"):
            if line.startswith("check "):
                m = re.search(r"elapsed=([\d.]+) shown=(\d+) lag_ms=(-?[\d.]+)", line)
                if m:
                    checks.append((float(m.group(1)), int(m.group(2)), float(m.group(3))))
                continue
            parts = line.split()
            if len(parts) == 2:
                kv[parts[0]] = parts[1]
        rows.append((os.path.basename(f)[:-4], kv, checks))
    return rows


# The latencies that the window tests measure (tests/window/waiting.py's figure(), phase
# figures of run.sh): name: (what it is, its goal in ms, which the median meets at or below).
# A figure without a line here is printed without a goal.
FIGURE_GOALS = {
    "orca_start_on_long_ms": ("Orca: Start on Long to the first task spoken (ms)", 1000),
    "orca_start_again_on_long_ms": ("Orca: Start on a Long sheet of fifty answers to the first task spoken (ms)", 1000),
    "orca_enter_ms": ("Orca: Enter on a right answer to the next task spoken (ms)", 1000),
    "orca_burst_to_current_task_ms": ("Orca: ten fast answers, the last key to the current task spoken (ms)", 1000),
    "sign_ms": ("refused key to the warning sign drawn (ms)", 16),
    "bell_ms": ("beep where no sound server plays to the X bell (ms)", 300),
    "clock_lag_ms": ("the seconds display's worst lag behind the wall clock, whole seconds shown (ms)", 1300),
    "a11y_bus_stopped_drawn_ms": ("accessibility bus stopped at launch: the launch to the window drawn (ms)", 1000),
    "a11y_registry_stopped_drawn_ms": ("its registry stopped at launch: the launch to the window drawn (ms)", 1000),
    "a11y_bus_stopped_key_ms": ("bus stopped mid-drill, a client listening: a key to the entry box redrawn (ms)", 16),
    "a11y_bus_stopped_bytes_per_key": ("bus stopped mid-drill: memory a key costs (bytes, not ms)", 256),
}


def figure_rows(folder):
    """Markdown lines for phase figures: each figure idle and under load, beside its goal."""
    idle, _ = load(folder, "figures", "idle")
    loaded, _ = load(folder, "figures", "loaded")
    names = list(FIGURE_GOALS) + sorted((set(idle) | set(loaded)) - set(FIGURE_GOALS))
    lines = []
    for name in names:
        if name not in idle and name not in loaded:
            continue
        label, goal = FIGURE_GOALS.get(name, (name, None))
        verdicts = []
        for values in (idle.get(name, []), loaded.get(name, [])):
            if goal is not None and values:
                verdicts.append("met" if statistics.median(values) <= goal else "**MISSED**")
            else:
                verdicts.append("–")
        lines.append(f"| {label} | {spread(idle.get(name, []), 1)} | {spread(loaded.get(name, []), 1)} "
                     f"| {'–' if goal is None else f'median <= {goal}'} | {verdicts[0]} / {verdicts[1]} |")
    if not lines:
        return []
    return ["", "| latency in the window tests | idle: median [min–max; IQR] | every core busy: median "
            "[min–max; IQR] | goal | verdict idle / busy |", "|---|---|---|---|---|"] + lines


def main():
    folder = sys.argv[1]
    a, b = "numora", "reference"
    out = []
    rows = []

    su_a, su_a_runs = load(folder, "startup", a)
    su_b, su_b_runs = load(folder, "startup", b)
    if su_a or su_b:
        for name, label in (("map_ms", "start-up: exec to MapNotify (ms)"),
                            ("expose_ms", "start-up: exec to first Expose (ms)")):
            row(rows, label, su_a.get(name, []), su_b.get(name, []), 1,
                a_runs=su_a_runs, b_runs=su_b_runs, name=name)
        pa, pb = su_a.get("paint_ms", []), su_b.get("paint_ms", [])
        ok = (statistics.median(pa) <= 1.15 * statistics.median(pb)) if pa and pb else None
        row(rows, "**start-up: exec to first paint (ms)**", pa, pb, 1, "ratio <= 1.15", ok,
            su_a_runs, su_b_runs, "paint_ms")
        ha = [v / 1024 for v in su_a.get("vmhwm_kb", [])]
        hb = [v / 1024 for v in su_b.get("vmhwm_kb", [])]
        ok = (statistics.median(ha) <= 1.15 * statistics.median(hb)) if ha and hb else None
        row(rows, "**peak memory VmHWM, window shown (MiB)**", ha, hb, 2, "ratio <= 1.15", ok,
            su_a_runs, su_b_runs, "vmhwm_kb")

    id_a, _ = load(folder, "idle", a)
    id_b, _ = load(folder, "idle", b)
    if id_a or id_b:
        s = statistics.median(id_a.get("idle_s", [0])) if id_a else 0
        va, vb = id_a.get("idle_vcsw", []), id_b.get("idle_vcsw", [])
        row(rows, f"**idle, clock stopped: wake-ups (voluntary switches, all threads) in {s:.0f} s**",
            va, vb, 0, "0", (max(va) == 0) if va else None)
        row(rows, "idle: wake-ups of the main thread", id_a.get("idle_vcsw_main", []),
            id_b.get("idle_vcsw_main", []), 0)
        ca, cb = id_a.get("idle_cpu_ms", []), id_b.get("idle_cpu_ms", [])
        row(rows, f"**idle: CPU time in {s:.0f} s (ms, schedstat)**", ca, cb, 3, "< 10 ms",
            (max(ca) < 10) if ca else None)
        row(rows, "idle: utime+stime (ms, 10 ms ticks)", id_a.get("idle_ticks_ms", []),
            id_b.get("idle_ticks_ms", []), 1)

    dr_a, _ = load(folder, "drill", a)
    if dr_a:
        w = dr_a.get("run_wakeups_per_s", [])
        row(rows, "**clock running: wake-ups per second (all threads)**", w, None, 3,
            "1 per s", (statistics.median(w) <= 1.05) if w else None)
        row(rows, "clock running: wake-ups per second, main thread",
            [v / s for v, s in zip(dr_a.get("run_vcsw_main", []), dr_a.get("run_s", []))], None, 3)
        row(rows, "clock running: CPU per second (ms)",
            [v / s for v, s in zip(dr_a.get("run_cpu_ms", []), dr_a.get("run_s", []))], None, 3)
        row(rows, "Start (Enter on Start, short sheet) to the changed sheet (ms)",
            dr_a.get("start_last_ms", []), None, 1)
        k = dr_a.get("key_ms", [])
        row(rows, "**key in the entry box to the changed cell (ms)**", k, None, 1, "median < 16",
            (statistics.median(k) < 16) if k else None)
        row(rows, "click on \"Long\" to the re-laid sheet (ms)", dr_a.get("layout_long_ms", []), None, 1)
        lf = dr_a.get("long_first_ms", [])
        ll = dr_a.get("long_last_ms", [])
        row(rows, "Start on Long to the first change of the sheet (ms)", lf, None, 1)
        row(rows, "**Start on Long to the repainted sheet, last change (ms)**", ll, None, 1,
            "median < 16", (statistics.median(ll) < 16) if ll else None)

    if rows:
        out.append("| figure | numora: median [min–max; IQR] | reference: median [min–max; IQR] "
                   "| ratio of medians | ratio of pairs: median [min–max] | goal | verdict |")
        out.append("|---|---|---|---|---|---|---|")
    for r in rows:
        out.append("| " + " | ".join(r) + " |")

    clocks = clock_rows(folder)
    if clocks:
        out.append("")
        out.append("| clock run | duration (s) | shown at end | whole s elapsed | offset (s) "
                   "| tick lag first / last (ms) | lag min–max (ms) | drift (ms per 100 s) | goal | verdict |")
        out.append("|---|---|---|---|---|---|---|---|---|---|")
        for name, kv, checks in clocks:
            el = float(kv.get("end_elapsed_s", "nan"))
            off = kv.get("end_offset_s")
            lags = [c[2] for c in checks]
            growth = (lags[-1] - lags[0]) if len(lags) >= 2 else float("nan")
            ok = off is not None and abs(int(off)) < 1 and (growth == growth and abs(growth) < 100)
            out.append(f"| {name} | {el:.1f} | {kv.get('end_shown', '–')} | {int(el) if el == el else '–'} "
                       f"| {off if off is not None else '–'} "
                       f"| {kv.get('lag_first_ms', '–')} / {kv.get('lag_last_ms', '–')} "
                       f"| {kv.get('lag_min_ms', '–')}–{kv.get('lag_max_ms', '–')} "
                       f"| {kv.get('drift_ms_per_100s', '–')} | offset < 1 s, no growing lag "
                       f"| {'met' if ok else '**MISSED**'} |")
        for name, kv, checks in clocks:
            out.append("")
            out.append(f"{name}: tick lag at each check (elapsed s: lag ms): " +
                       ", ".join(f"{c[0]:.0f}: {c[2]:.0f}" for c in checks))

    pastes = [(size, load(folder, "paste", str(size))[0]) for size in (1024, 102400, 1048576, 10485760)]
    pastes = [(size, v) for size, v in pastes if v]
    if pastes:
        out.append("")
        out.append("| paste into the entry box | paste to repainted cell (ms) | per MB (ms) "
                   "| a key after it, to its repaint (ms; goal < 16) | Enter: the check (ms) "
                   "| repaint after Enter (ms) | peak memory growth / text | the same without the clipboard's copy "
                   "| the paste alone | goal | verdict |")
        out.append("|---|---|---|---|---|---|---|---|---|---|---|")
        for size, v in pastes:
            paste_ms = v.get("paste_ms", [])
            growth = [g * 1024 / size for g in v.get("hwm_growth_kib", [])]
            own = [g * 1024 / size for g in v.get("paste_growth_kib", [])]
            alone = [g * 1024 / size for g in v.get("paste_only_growth_kib", [])]
            per_mb = statistics.median(paste_ms) * 1048576 / size if paste_ms else float("nan")
            goal = "under 3 x the text" + (", paste ≤ 100 ms" if size == 1048576 else "")
            keys = v.get("key_ms", [])
            goal += ", a key < 16 ms"
            ok = bool(growth) and statistics.median(growth) < 3 and (
                size != 1048576 or (bool(paste_ms) and statistics.median(paste_ms) <= 100)) and (
                bool(keys) and statistics.median(keys) < 16)
            out.append(f"| {size // 1024} KB | {spread(paste_ms, 1)} | {per_mb:.0f} | {spread(keys, 2)} "
                       f"| {spread(v.get('enter_ms', []), 2)} "
                       f"| {spread(v.get('repaint_ms', []), 2)} | {spread(growth, 1)} | {spread(own, 1)} | {spread(alone, 1)} | {goal} "
                       f"| {'met' if ok else '**MISSED**'} |")

    xclip = load(folder, "paste", "xclip")[0]
    if xclip.get("xclip_growth_kib") and xclip.get("xclip_text_kib"):
        text = statistics.median(xclip["xclip_text_kib"])
        growth = [g / text for g in xclip["xclip_growth_kib"]]
        out.append("")
        out.append(f"xclip paste of {text / 1024:.0f} MB, bridge on and a client listening: peak memory growth / text "
                   f"{spread(growth, 2)}, the text-inserted event {spread(xclip.get('xclip_event_kib', []), 1)} KiB "
                   f"(goal under 3 x the text: {'met' if statistics.median(growth) < 3 else '**MISSED**'})")

    record = [(where, load(folder, "record", where)[0]) for where in ("local", "slow", "sum")]
    record = [(where, v) for where, v in record if v]
    if record:
        out.append("")
        out.append("| record of the drills | figure | median [range; IQR] (ms) | goal | verdict |")
        out.append("|---|---|---|---|---|")
        names = {"local": "short sheet, this disk", "slow": "short sheet, slow FUSE disk (50 ms a write)",
                 "sum": "100,000 drills"}
        for where, v in record:
            if where == "sum":
                xs = v.get("open_sum_ms", [])
                ok = bool(xs) and statistics.median(xs) < 200
                out.append(f"| {names[where]} | opened, listed and summed | {spread(xs, 1)} | < 200 ms "
                           f"| {'met' if ok else '**MISSED**'} |")
                continue
            xs = v.get("repaint_ms", [])
            ok = bool(xs) and statistics.median(xs) <= 16
            out.append(f"| {names[where]} | last Enter to the repainted sheet | {spread(xs, 2)} | ≤ 16 ms (one frame) "
                       f"| {'met' if ok else '**MISSED**'} |")
            out.append(f"| {names[where]} | last Enter to the drill in the file | {spread(v.get('written_ms', []), 1)} "
                       f"| — | |")

    out.extend(figure_rows(folder))

    # Threads that woke during the windows, for finding where wake-ups come from.
    for phase, prefix in (("idle", "idle"), ("drill", "run")):
        for prog in (a, b):
            counts = {}
            runs = 0
            for f in sorted(glob.glob(os.path.join(folder, phase, f"{prog}_*.txt"))):
                runs += 1
                for line in open(f, encoding="utf-8", errors="replace"):
                    m = re.match(rf"{prefix}_thread (\S+):\d+ vcsw=(\d+) nvcsw=(\d+) cpu_ms=([\d.]+)", line)
                    if m:
                        c = counts.setdefault(m.group(1), [0, 0.0])
                        c[0] += int(m.group(2))
                        c[1] += float(m.group(4))
            woke = {k: v for k, v in counts.items() if v[0] or v[1] > 0.05}
            if runs and woke:
                out.append("")
                out.append(f"{phase} window, {prog}: threads that woke (summed over {runs} runs): " +
                           ", ".join(f"{k} {v[0]} wake-ups {v[1]:.1f} ms" for k, v in sorted(woke.items())))
    print("\n".join(out))


if __name__ == "__main__":
    main()
