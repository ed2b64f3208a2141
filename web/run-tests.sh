#!/bin/bash
# Builds Numora's web front-end with Emscripten into build-web/ at the top of the repository and
# tests it in Debian's headless Chromium, driven over the DevTools protocol
# (web/testing/page_test.py): the launch state and the place of every control, a whole short
# sheet typed with real key events, a refused key and a wrong answer with the sign and the tone,
# pastes and input methods, the tab order, a change of length during a drill, Stop and Exit, the
# accessibility tree, zoom, a dark scheme, keys that must not scroll the page; and, in node, the
# KeyAscii codes and navigation keys that the page's keys give (web/testing/keys_test.cpp). It
# also checks the budget of the download: numora.wasm and the page's scripts at most 250 KB
# gzipped.
#
# Ends with "N passed, M failed" and fails when any check did. Needs emscripten, chromium,
# python3-websocket and nodejs.
#
#   web/run-tests.sh
set -u -o pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-web
. "$root/tools/checks.sh"

mkdir -p "$build"
t=$SECONDS
if timeout 300 emcmake cmake -S "$root/web" -B "$build" -DNUMORA_WERROR=ON >"$build/configure.log" 2>&1 &&
    timeout 1200 cmake --build "$build" -j "$(nproc)" >"$build/build.log" 2>&1; then
    pass "build of numora.js and numora.wasm with Emscripten ($((SECONDS - t)) s)"
else
    fail "build: see $build/configure.log and $build/build.log"
    tail -20 "$build/build.log" 2>/dev/null
    finish
fi

for file in index.html numora.js numora.wasm beep.js entrybox.js sheetview.js window.js flower.svg warning.svg; do
    [ -s "$build/$file" ] || fail "build-web/$file is missing"
done

# The keys as the core takes them, in the WebAssembly build.
while read -r verdict what; do
    case $verdict in
    PASS) pass "keys: $what" ;;
    FAIL) fail "keys: $what" ;;
    esac
done < <(timeout 60 node "$build/testing/keys_test.js" 2>&1 || echo "FAIL the keys test ended with an error")

# The download: the WebAssembly and every script of the page, each gzipped as a server sends it.
total=0
for file in numora.wasm numora.js beep.js entrybox.js sheetview.js window.js; do
    total=$((total + $(gzip -9 -c "$build/$file" | wc -c)))
done
kb=$(((total + 512) / 1024))
if [ "$total" -le $((250 * 1024)) ]; then
    pass "numora.wasm and the scripts: $kb KB gzipped, within 250 KB"
else
    fail "numora.wasm and the scripts: $kb KB gzipped, over 250 KB"
fi

while read -r verdict what; do
    case $verdict in
    PASS) pass "$what" ;;
    FAIL) fail "$what" ;;
    *) echo "  $verdict $what" ;;
    esac
done < <(timeout 600 /usr/bin/python3 "$root/web/testing/page_test.py" "$build" 2>&1 || echo "FAIL the browser tests ended with an error")

finish
