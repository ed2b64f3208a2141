#!/usr/bin/env bash
# Numora's benchmark: build/numora against a bare Qt Widgets window (numora_reference) of the
# same size, both built by the same build with the same flags, on a private Xvfb display.
#
#   1. start-up: exec to the window mapped, exposed and its first paint, seen from outside
#   2. peak memory (VmHWM) once the window is shown
#   3. idle cost with the clock stopped: CPU time and wake-ups over --idle-s seconds
#   4. with a drill started: wake-ups per second of the running clock, key to the changed cell,
#      Start on "Long" to the repainted sheet
#   5. the clock against the wall clock over --clock seconds, read through AT-SPI, idle and with
#      every core kept busy
#   6. pastes of 1 KB, 100 KB, 1 MB and 10 MB into the entry box (numora_paste, in-process):
#      the time to the repainted cell, the check at Enter, and the growth of peak memory; and a
#      real 10 MB paste from xclip into the shipped program with the accessibility bridge on and
#      a client listening (xclip_paste.py): the growth of its peak memory
#   7. start-up under a session bus that accepts and never answers (silent_bus.py), for both
#      programs: silent throughout (up to 60 s), and closing its connections after 3 s
#   8. the record of the drills (numora_record_bench, in-process): the last answer of a short
#      sheet to the repainted window and to the drill in the file, on the results' disk and on
#      a slow one (slowfs.py: FUSE, each write and sync held 50 ms); and a record of 100,000
#      drills opened, listed and summed
#   9. the Progress window opened on a record of 100,000 drills (numora_progress_open,
#      in-process): reading the record, and the call that opens it to the end of its first paint
#  10. the latencies that the window tests measure (FIGURE_CASES below, each under
#      tests/window/xvfb_run.py with NUMORA_FIGURES set, --figures-n times, idle and with every
#      core busy): Orca speaking after Start and after Enter, the warning sign after a refused
#      key, the X bell where no sound server plays, the clock's worst lag, the launch to the
#      window drawn with the accessibility bus or its registry stopped, and the memory a key
#      costs while the bus is stopped
#
# Runs of the two programs are interleaved (A B A B ...). It prints medians with their range
# and interquartile range, and the ratios; the raw figures stay in the results folder. This is
# a benchmark: it gates nothing and exits 0 whatever the figures.
#
# Usage: bench/run.sh [--quick] [options] [BUILD_DIR]
#   --quick          small counts and a 60 s clock (about 4 minutes in all)
#   --n N            start-up and memory runs per program (default 15)
#   --idle-n N       idle runs per program (default 3);  --idle-s S  their length (default 60)
#   --drill-n N      drill runs of numora (default 3);   --run-s S   running-clock window (30)
#   --keys N         key presses per drill run (default 20, each a digit and a Backspace)
#   --longs N        Starts on "Long" per drill run (default 20)
#   --clock S        clock run length (default 600); --every S  check period (default 30)
#   --no-load        skip the clock run under load;  --only LIST  phases, of
#                    startup,idle,drill,clock,paste,bus,record,progress,figures (default all)
#   --paste-n N      runs of each paste size (default 5)
#   --record-n N     runs of each record figure (default 7)
#   --progress-n N   Progress window openings (default 11), each in a fresh process
#   --figures-n N    runs of each test case of phase figures (default 3)
#   --build DIR      build folder (default build);   --out DIR  results folder
#   --numora PATH    the program to measure (default DIR/numora)
#   --against PATH   measure it against another build of Numora instead of the bare window
#                    (start-up and memory: a paired before and after)
#   --no-build       use the programs already in DIR, without configuring or building
#   --start-with K   what starts a drill: key (Enter, default), space, or click (on Start)
set -euo pipefail
cd "$(dirname "$0")/.."
ARGS="$*"

N=15 IDLE_N=3 IDLE_S=60 DRILL_N=3 RUN_S=30 KEYS=20 LONGS=20 CLOCK_S=600 EVERY=30 PASTE_N=5 RECORD_N=7 PROGRESS_N=11 FIGURES_N=3
LOAD=1 ONLY=startup,idle,drill,clock,paste,bus,record,progress,figures BUILD=build OUT= NUMORA= BUILD_IT=1 START_WITH=key AGAINST=
while [ $# -gt 0 ]; do
    case $1 in
    --quick) N=7 IDLE_N=2 IDLE_S=15 DRILL_N=2 RUN_S=10 KEYS=10 LONGS=10 CLOCK_S=60 EVERY=15 PASTE_N=2 RECORD_N=3 PROGRESS_N=5 FIGURES_N=1 ;;
    --record-n) RECORD_N=$2; shift ;;
    --paste-n) PASTE_N=$2; shift ;;
    --progress-n) PROGRESS_N=$2; shift ;;
    --figures-n) FIGURES_N=$2; shift ;;
    --n) N=$2; shift ;;
    --idle-n) IDLE_N=$2; shift ;;
    --idle-s) IDLE_S=$2; shift ;;
    --drill-n) DRILL_N=$2; shift ;;
    --run-s) RUN_S=$2; shift ;;
    --keys) KEYS=$2; shift ;;
    --longs) LONGS=$2; shift ;;
    --clock) CLOCK_S=$2; shift ;;
    --every) EVERY=$2; shift ;;
    --no-load) LOAD=0 ;;
    --only) ONLY=$2; shift ;;
    --build) BUILD=$2; shift ;;
    --out) OUT=$2; shift ;;
    --numora) NUMORA=$2; shift ;;
    --against) AGAINST=$2; shift ;;
    --no-build) BUILD_IT=0 ;;
    --start-with) START_WITH=$2; shift ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1 (see --help)" >&2; exit 2 ;;
    *) BUILD=$1 ;; # a bare argument is the build folder (make bench passes it)
    esac
    shift
done
phase() { [[ ",$ONLY," == *",$1,"* ]]; }
say() { printf '%s\n' "$*" >&2; }

# ---- packages: the program's own (tools/deps.sh), then the benchmark's ----
bench_packages=(cmake g++ make pkg-config qt6-base-dev fonts-liberation xvfb xauth xdotool
    libx11-dev libxtst-dev python3 python3-gi python3-pyatspi at-spi2-core dbus stress-ng python3-fusepy)
[ -x tools/deps.sh ] && tools/deps.sh run
missing=()
for p in "${bench_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    say "Installing: ${missing[*]}"
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null; then sudo=(sudo); else
            say "Run as root: apt-get update && apt-get install -y ${missing[*]}"; exit 1
        fi
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# ---- build: the program, the reference and the observer, same build, same flags ----
if [ "$BUILD_IT" = 1 ]; then
    cmake -S . -B "$BUILD" -DNUMORA_WERROR=ON >/dev/null
    cmake --build "$BUILD" -j "$(nproc)" --target numora_reference numora_observer numora_paste numora_record_bench numora_progress_open
    [ -n "$NUMORA" ] || cmake --build "$BUILD" -j "$(nproc)" --target numora
fi
NUMORA=${NUMORA:-$BUILD/numora}
REFERENCE=${AGAINST:-$BUILD/numora_reference}
OBSERVER=$BUILD/numora_observer
for f in "$NUMORA" "$REFERENCE" "$OBSERVER"; do
    [ -x "$f" ] || { say "missing $f"; exit 1; }
done
NUMORA=$(realpath "$NUMORA") REFERENCE=$(realpath "$REFERENCE") OBSERVER=$(realpath "$OBSERVER")

OUT=${OUT:-$BUILD/bench-results/$(date +%Y%m%d-%H%M%S)}
mkdir -p "$OUT"/{startup,idle,drill,clock,paste,bus,record,progress,figures}
OUT=$(realpath "$OUT")

# ---- a private X display, and a quiet environment for the programs ----
tmp=$(mktemp -d)
xvfb_pid=
load_pids=()
cleanup() {
    for p in "${load_pids[@]}"; do kill "$p" 2>/dev/null || true; done
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# The record of whatever drill a run plays goes to the run's own folder, never to the user's.
export XDG_DATA_HOME=$tmp/data
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -br -nolisten tcp -noreset \
    3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.05; done
[ -s "$tmp/display" ] || { say "Xvfb did not start:"; cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$tmp/display")
mkdir -m 700 "$tmp/xdg"
export XDG_RUNTIME_DIR=$tmp/xdg QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER QT_ACCESSIBILITY QT_LINUX_ACCESSIBILITY_ALWAYS_ON \
    QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI

{
    echo "date: $(date -Is)"
    echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
    echo "memory: $(awk '/MemTotal/ {printf "%.1f GiB", $2/1048576}' /proc/meminfo)"
    echo "kernel: $(uname -r); Qt: $(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null)"
    echo "command: bench/run.sh $ARGS"
    echo "settings: N=$N IDLE_N=$IDLE_N IDLE_S=$IDLE_S DRILL_N=$DRILL_N RUN_S=$RUN_S KEYS=$KEYS LONGS=$LONGS CLOCK_S=$CLOCK_S EVERY=$EVERY LOAD=$LOAD"
    echo "numora: $NUMORA ($(git rev-parse --short HEAD 2>/dev/null)$([ -z "$(git status --porcelain -- qt 2>/dev/null)" ] || echo ', qt/ uncommitted'))"
    echo "display: Xvfb $DISPLAY, 1280x1024x24, 96 dpi, no window manager"
} | tee "$OUT/machine.txt" >&2

# Probes of the first paint: numora's first column header cell (inside its grid lines), the
# reference's label.
NUMORA_PROBE=138,25,31,25
REFERENCE_PROBE=104,24,374,27
[ -n "$AGAINST" ] && REFERENCE_PROBE=$NUMORA_PROBE
observe() { # observe OUTFILE PROGRAM_KIND OPTIONS...
    local out=$1 kind=$2
    shift 2
    local probe=$NUMORA_PROBE prog=$NUMORA
    [ "$kind" = reference ] && probe=$REFERENCE_PROBE prog=$REFERENCE
    if ! "$OBSERVER" --probe "$probe" "$@" -- "$prog" >"$out" 2>"$out.err"; then
        say "  run failed: $(tail -n1 "$out.err")"
    fi
}
value() { awk -v k="$1" '$1 == k { print $2; exit }' "$2"; }

if phase startup; then
    say "== start-up and memory: $N interleaved runs each (plus one warm-up each)"
    observe "$tmp/warm-a" numora
    observe "$tmp/warm-b" reference
    for i in $(seq -w 1 "$N"); do
        if [ "$((10#$i))" = 1 ]; then
            observe "$OUT/startup/numora_$i.txt" numora --shot "$OUT/numora.ppm"
            observe "$OUT/startup/reference_$i.txt" reference --shot "$OUT/reference.ppm"
        else
            observe "$OUT/startup/numora_$i.txt" numora
            observe "$OUT/startup/reference_$i.txt" reference
        fi
        say "  run $i: numora $(value paint_ms "$OUT/startup/numora_$i.txt") ms," \
            "reference $(value paint_ms "$OUT/startup/reference_$i.txt") ms to first paint"
    done
fi

if phase idle; then
    say "== idle, clock stopped: $IDLE_N interleaved runs of $IDLE_S s each"
    for i in $(seq -w 1 "$IDLE_N"); do
        for kind in numora reference; do
            observe "$OUT/idle/${kind}_$i.txt" "$kind" --settle 1000 --idle "$IDLE_S"
            say "  run $i $kind: $(value idle_vcsw "$OUT/idle/${kind}_$i.txt") wake-ups," \
                "$(value idle_cpu_ms "$OUT/idle/${kind}_$i.txt") ms CPU"
        done
    done
fi

if phase drill; then
    say "== drill: $DRILL_N runs of numora: Enter on Start, $RUN_S s of running clock," \
        "$KEYS keys, $LONGS Starts on Long"
    for i in $(seq -w 1 "$DRILL_N"); do
        observe "$OUT/drill/numora_$i.txt" numora --start "$START_WITH" --run "$RUN_S" --keys "$KEYS" \
            --long "$LONGS" --timeout 3000
        f=$OUT/drill/numora_$i.txt
        say "  run $i: $(value run_wakeups_per_s "$f") wake-ups/s; key $(value key_ms "$f") ms," \
            "long $(value long_last_ms "$f") ms (first of each)"
    done
fi

clock_run() { # clock_run NAME
    local name=$1 clock_key=Return
    [ "$START_WITH" = space ] && clock_key=space
    say "== clock: $CLOCK_S s, $name (checks every $EVERY s)"
    dbus-run-session -- sh -c '/usr/libexec/at-spi-bus-launcher --launch-immediately &
        sleep 0.5; exec /usr/bin/python3 "$0" "$@"' \
        "$PWD/bench/clock.py" --start-key "$clock_key" --duration "$CLOCK_S" --every "$EVERY" -- "$NUMORA" \
        >"$OUT/clock/$name.txt" 2>"$OUT/clock/$name.err" || say "  clock run failed: $(tail -n2 "$OUT/clock/$name.err")"
    grep -E '^(check|end_)' "$OUT/clock/$name.txt" | sed 's/^/  /' >&2 || true
}
if phase clock; then
    clock_run idle
    if [ "$LOAD" = 1 ]; then
        if command -v stress-ng >/dev/null; then
            stress-ng --cpu "$(nproc)" --timeout "$((${CLOCK_S%.*} + 120))s" --quiet &
            load_pids+=($!)
        else
            for _ in $(seq "$(nproc)"); do sh -c 'while :; do :; done' & load_pids+=($!); done
        fi
        sleep 1
        clock_run loaded
        for p in "${load_pids[@]}"; do kill "$p" 2>/dev/null || true; done
        load_pids=()
    fi
fi

if phase paste; then
    say "== paste: $PASTE_N runs of each size, each in a fresh process"
    for bytes in 1024 102400 1048576 10485760; do
        for i in $(seq -w 1 "$PASTE_N"); do
            "$BUILD/numora_paste" "$bytes" >"$OUT/paste/${bytes}_$i.txt" 2>"$OUT/paste/${bytes}_$i.err" ||
                say "  paste of $bytes bytes failed: $(tail -n1 "$OUT/paste/${bytes}_$i.err")"
        done
        say "  $bytes bytes: paste $(value paste_ms "$OUT/paste/${bytes}_1.txt") ms," \
            "Enter $(value enter_ms "$OUT/paste/${bytes}_1.txt") ms (first run)"
    done
    # A real paste from xclip into the shipped program, with the bridge on and a listener.
    for i in $(seq -w 1 "$PASTE_N"); do
        env -u DISPLAY /usr/bin/python3 tests/window/xvfb_run.py --a11y --timeout 300 -- \
            /usr/bin/python3 bench/xclip_paste.py "$NUMORA" >"$OUT/paste/xclip_$i.txt" 2>"$OUT/paste/xclip_$i.err" ||
            say "  xclip paste failed: $(tail -n1 "$OUT/paste/xclip_$i.err")"
    done
    say "  xclip, 10 MB, bridge on: peak growth $(value xclip_growth_kib "$OUT/paste/xclip_1.txt") KiB (first run)"
fi

if phase bus; then
    say "== start-up under a silent session bus (the window within 60 s?), and one that closes after 3 s"
    python3 bench/silent_bus.py --limit 60 "$NUMORA" "$REFERENCE" >"$OUT/bus/silent.txt" 2>&1 || true
    python3 bench/silent_bus.py --limit 60 --closes-after 3 "$NUMORA" "$REFERENCE" >"$OUT/bus/closes.txt" 2>&1 || true
    sed 's/^/  silent: /' "$OUT/bus/silent.txt" >&2
    sed 's/^/  closes after 3 s: /' "$OUT/bus/closes.txt" >&2
fi

if phase record; then
    say "== record: $RECORD_N short sheets on this disk and on a slow FUSE one, and 100,000 drills summed"
    for i in $(seq -w 1 "$RECORD_N"); do
        XDG_DATA_HOME=$OUT/record/data "$BUILD/numora_record_bench" sheet >"$OUT/record/local_$i.txt" 2>"$OUT/record/local_$i.err" ||
            say "  sheet run $i failed: $(tail -n1 "$OUT/record/local_$i.err")"
    done
    mkdir -p "$OUT/record/slow-back" "$OUT/record/slow"
    /usr/bin/python3 bench/slowfs.py "$OUT/record/slow-back" "$OUT/record/slow" 50 2>"$OUT/record/slowfs.err" &
    slowfs_pid=$!
    for _ in $(seq 100); do mountpoint -q "$OUT/record/slow" && break; sleep 0.1; done
    if mountpoint -q "$OUT/record/slow"; then
        for i in $(seq -w 1 "$RECORD_N"); do
            XDG_DATA_HOME=$OUT/record/slow "$BUILD/numora_record_bench" sheet >"$OUT/record/slow_$i.txt" 2>"$OUT/record/slow_$i.err" ||
                say "  slow sheet run $i failed: $(tail -n1 "$OUT/record/slow_$i.err")"
        done
        fusermount -u "$OUT/record/slow" 2>/dev/null || umount "$OUT/record/slow"
    else
        say "  the slow FUSE disk did not mount: $(tail -n1 "$OUT/record/slowfs.err")"
    fi
    wait "$slowfs_pid" 2>/dev/null || true
    for i in $(seq -w 1 "$RECORD_N"); do
        "$BUILD/numora_record_bench" sum "$OUT/record/many.sqlite" 100000 >"$OUT/record/sum_$i.txt" 2>"$OUT/record/sum_$i.err" ||
            say "  sum run $i failed: $(tail -n1 "$OUT/record/sum_$i.err")"
    done
    rm -f "$OUT/record/many.sqlite"
    say "  last answer to repainted: $(value repaint_ms "$OUT/record/local_1.txt") ms, written" \
        "$(value written_ms "$OUT/record/local_1.txt") ms; 100,000 drills $(value open_sum_ms "$OUT/record/sum_1.txt") ms (first runs)"
fi

if phase progress; then
    # The record is made once and kept beside the build: writing it takes half a minute.
    record="$BUILD/bench-progress/numora.sqlite"
    [ -s "$record" ] || python3 bench/progress_fixture.py "$record" --drills 100000 --days 3650 >&2
    say "== progress: the window opened on 100,000 drills, $PROGRESS_N fresh processes"
    for i in $(seq -w 1 "$PROGRESS_N"); do
        "$BUILD/numora_progress_open" "$record" >"$OUT/progress/numora_$i.txt" 2>"$OUT/progress/numora_$i.err" ||
            say "  opening failed: $(tail -n1 "$OUT/progress/numora_$i.err")"
    done
    python3 - "$OUT/progress" >&2 <<'PY'
import glob, statistics, sys
runs = [dict(line.split() for line in open(f) if len(line.split()) == 2) for f in sorted(glob.glob(sys.argv[1] + "/numora_*.txt"))]
for name, goal in [("read_ms", ""), ("first_paint_ms", "  (goal < 200 ms)")]:
    values = [float(run[name]) for run in runs if name in run]
    if values:
        print(f"  {name}: median {statistics.median(values):.1f} [{min(values):.1f}-{max(values):.1f}] (n={len(values)}){goal}")
PY
fi

# The window tests whose latencies are figures here (tests/window/waiting.py's figure()): each
# line is a script of tests/window and its case; the goals are in bench/stats.py.
FIGURE_CASES=(
    "orca_test.py start_on_long_within_a_second"
    "orca_test.py start_again_on_an_answered_long_sheet"
    "orca_test.py right_answer"
    "orca_test.py burst_of_answers_ends_on_the_current_task"
    "sound_test.py no_server"
    "sound_test.py server_returns"
    "a11y_bus_test.py bus_stopped_at_launch"
    "a11y_bus_test.py registry_stopped_at_launch"
    "a11y_bus_test.py bus_stopped_mid_drill"
)
figures_run() { # figures_run NAME: every case FIGURES_N times, the figures in figures/NAME_NN.txt
    local name=$1 i case
    for i in $(seq -w 1 "$FIGURES_N"); do
        for case in "${FIGURE_CASES[@]}"; do
            read -r script which <<<"$case"
            # The tests make their own display and buses; the benchmark's are not theirs.
            if ! env -u DISPLAY NUMORA_FIGURES="$OUT/figures/${name}_$i.txt" \
                /usr/bin/python3 tests/window/xvfb_run.py --a11y --timeout 300 -- \
                /usr/bin/python3 "tests/window/$script" "$NUMORA" "$which" \
                >>"$OUT/figures/${name}_$i.log" 2>&1; then
                say "  $script $which ($name) failed: see $OUT/figures/${name}_$i.log"
            fi
        done
        say "  run $i ($name): $(wc -l <"$OUT/figures/${name}_$i.txt" 2>/dev/null || echo 0) figures"
    done
}
if phase figures; then
    if command -v orca >/dev/null && command -v pulseaudio >/dev/null; then
        say "== latencies of the window tests: ${#FIGURE_CASES[@]} cases, $FIGURES_N runs, idle and loaded"
        figures_run idle
        if [ "$LOAD" = 1 ]; then
            stress-ng --cpu "$(nproc)" --quiet &
            load_pids+=($!)
            figures_run loaded
            for p in "${load_pids[@]}"; do kill "$p" 2>/dev/null || true; done
            load_pids=()
        fi
    else
        say "== latencies of the window tests: skipped, Orca or PulseAudio missing (tools/deps.sh test)"
    fi
fi

python3 bench/stats.py "$OUT" | tee "$OUT/summary.md"
say ""
say "results: $OUT (summary.md, machine.txt, one file per run)"
