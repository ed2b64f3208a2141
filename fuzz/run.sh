#!/usr/bin/env bash
# Builds the event-stream fuzzer in build-fuzz/ with Clang 14 and runs it on a copy of the seed
# corpus (with fuzz/regressions/ beside it), then prints how many inputs and events it ran.
#
#   fuzz/run.sh [seconds] [jobs]      # defaults: 60 seconds, 1 job
#
# With more than one job, libFuzzer runs that many fuzzing processes side by side for the
# given time, sharing one corpus. Each run gets its own folder build-fuzz/run-<time>/ with the
# grown corpus, the logs, the counts of every process and any crash, timeout or out-of-memory
# input (under artifacts/). The script exits non-zero when the fuzzer found any of those.
set -euo pipefail

seconds="${1:-60}"
jobs="${2:-1}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"

if ! command -v clang++-14 >/dev/null || ! ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    echo "run.sh: needs clang-14 and libclang-rt-14-dev (apt-get install -y clang-14 libclang-rt-14-dev)" >&2
    exit 2
fi

CC=clang-14 CXX=clang++-14 cmake -S "$root/fuzz" -B "$build" -DNUMORA_WERROR=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)"
fuzzer="$build/event_stream_fuzzer"

run="$build/run-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$run/corpus" "$run/counts" "$run/artifacts"
cp "$root/fuzz/corpus/"* "$run/corpus/"
corpora=("$run/corpus")
if compgen -G "$root/fuzz/regressions/*" >/dev/null; then
    corpora+=("$root/fuzz/regressions")
fi

options=(
    -max_len=1100000
    -timeout=30
    -rss_limit_mb=4096
    -max_total_time="$seconds"
    -print_final_stats=1
    -artifact_prefix="$run/artifacts/"
)
if [ "$jobs" -gt 1 ]; then
    options+=(-jobs="$jobs" -workers="$jobs")
fi

echo "run.sh: fuzzing for $seconds s with $jobs job(s) in $run"
started=$(date +%s)
status=0
# libFuzzer writes the log of each job (fuzz-N.log) into the folder it runs in.
(cd "$run" && NUMORA_FUZZ_STATS="$run/counts" "$fuzzer" "${options[@]}" "${corpora[@]}") >"$run/fuzz.log" 2>&1 || status=$?
elapsed=$(( $(date +%s) - started ))
tail -n 25 "$run/fuzz.log"

# Every fuzzing process leaves its counts in counts/; add them up.
totals=$( { cat "$run"/counts/counts.* 2>/dev/null || true; } | awk '
    { for (i = 1; i <= NF; i++) { split($i, kv, "="); sum[kv[1]] += kv[2] } }
    END { printf "inputs=%.0f events=%.0f ticks=%.0f right=%.0f wrong=%.0f refused=%.0f sheets=%.0f\n",
          sum["inputs"], sum["events"], sum["ticks"], sum["right"], sum["wrong"], sum["refused"], sum["sheets"] }')
# With several jobs the parent's log repeats the jobs' logs: read the jobs' own.
logs=("$run"/fuzz-*.log)
[ -e "${logs[0]}" ] || logs=("$run/fuzz.log")
units=$(awk '/stat::number_of_executed_units:/ { n += $2 } END { print n + 0 }' "${logs[@]}")
echo "run.sh: $elapsed s wall time; libFuzzer executed units: $units"
echo "run.sh: fuzzed $totals"

findings=$(find "$run/artifacts" -type f | sort)
if [ -n "$findings" ] || [ "$status" -ne 0 ]; then
    echo "run.sh: the fuzzer failed (exit status $status); inputs that broke it:" >&2
    echo "${findings:-  (none saved; see $run/fuzz.log)}" >&2
    exit 1
fi
echo "run.sh: no crash, timeout or broken check"
