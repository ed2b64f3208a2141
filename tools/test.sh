#!/usr/bin/env bash
# Runs every test of Numora against the build in $1 (default build/): the core's and the
# window's tests through CTest, then each further suite that the tree holds. Prints one closing
# line, "N passed, M failed", counting the suites.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

passed=0
failed=0
failures=()
suite() {
    local name=$1
    shift
    echo "==== $name"
    local start=$SECONDS
    if "$@"; then
        passed=$((passed + 1))
        echo "==== $name: passed in $((SECONDS - start)) s"
    else
        failed=$((failed + 1))
        failures+=("$name")
        echo "==== $name: FAILED after $((SECONDS - start)) s"
    fi
}

suite "unit and window tests" ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)"
[ -x fuzz/sanitize.sh ] && suite "tests under ASan and UBSan" fuzz/sanitize.sh
[ -x fuzz/run.sh ] && suite "event-stream fuzzing" fuzz/run.sh 60
[ -x dist/test-package.sh ] && suite "Debian package and desktop files" dist/test-package.sh "$build"
[ -x win32/run-tests.sh ] && suite "Windows build under Wine" win32/run-tests.sh
[ -x web/run-tests.sh ] && suite "browser build in Chromium and Firefox" web/run-tests.sh

if [ ${#failures[@]} -gt 0 ]; then
    echo "failed suites: ${failures[*]}"
fi
echo "suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
