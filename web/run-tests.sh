#!/bin/bash
# Builds Numora's web front-end with Emscripten into build-web/ at the top of the repository and
# tests it in two browsers with real input events: Debian's headless Chromium driven over the
# DevTools protocol (web/testing/cdp.py) and Debian's Firefox ESR driven over WebDriver BiDi,
# which it speaks itself (web/testing/bidi.py, no geckodriver). web/testing/page_test.py holds
# the cases: the launch state and the place of every control, a whole short sheet typed with
# real key events, a refused key and a wrong answer with the sign and the tone, pastes (up to
# 10 MiB, edited as a short text is and compared with the core's text) and input methods, an
# abort and its restart, the tab order, a change of length during a drill, Stop and Exit, the
# accessibility tree, axe-core on each state, zoom to 200 % and 400 %, a phone with touch and
# its keyboard, forced colours and a dark scheme, keys that must
# not scroll the page, the window rendered into the page's HTML, a missing and a slow
# numora.wasm, keys and a click sent before the core has started (played once it has), a page
# opened from a file; the Progress page: its figures against SQLite, its
# screenshots in light, dark and forced colours at scale 1 and 2 (build-web/screenshots/), its
# Export CSV… read back with Python's csv module, and a sheet played beside it shown at once.
# Firefox plays the same core cases and the Progress page's export and update; what BiDi cannot
# send (key code 229, input-method composition) or read (the accessibility tree) stays
# Chromium's. In node, the KeyAscii codes and navigation keys that the page's keys give
# (web/testing/keys_test.cpp). It also checks the budget of the download: the page, numora.wasm
# and page.js (the page's scripts and numora.js) at most 250 KB gzipped, each shipped gzipped
# beside it too.
#
# Ends with "N passed, M failed" and fails when any check did. Needs emscripten, chromium,
# firefox-esr, python3-websocket, pulseaudio, nodejs and npm (axe-core comes from the npm registry).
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
    pass "build of page.js and numora.wasm with Emscripten ($((SECONDS - t)) s)"
else
    fail "build: see $build/configure.log and $build/build.log"
    tail -20 "$build/build.log" 2>/dev/null
    finish
fi

for file in index.html page.js numora.wasm flower.svg warning.svg progress.html progress.js progress.wasm progress-page.js; do
    [ -s "$build/$file" ] || fail "build-web/$file is missing"
    gzip -t "$build/$file.gz" 2>/dev/null && [ "$build/$file.gz" -nt "$build/$file" -o ! "$build/$file" -nt "$build/$file.gz" ] ||
        fail "build-web/$file.gz, its precompressed copy, is missing or stale"
done

# axe-core, which the browser tests inject into each state of the page, from the npm registry at
# a pinned version.
axe_version=4.10.3
axe=$build/npm/node_modules/axe-core/axe.min.js
if [ ! -s "$axe" ] || ! grep -q "\"version\": \"$axe_version\"" "$build/npm/node_modules/axe-core/package.json"; then
    timeout 300 npm install --prefix "$build/npm" --no-save --no-audit --no-fund --loglevel=error "axe-core@$axe_version" >"$build/npm.log" 2>&1 ||
        fail "npm install axe-core@$axe_version: see $build/npm.log"
fi
export NUMORA_AXE=$axe

# The keys as the core takes them, in the WebAssembly build.
while read -r verdict what; do
    case $verdict in
    PASS) pass "keys: $what" ;;
    FAIL) fail "keys: $what" ;;
    esac
done < <(timeout 60 node "$build/testing/keys_test.js" 2>&1 || echo "FAIL the keys test ended with an error")

# The download: the page, the WebAssembly and the page's script (its own scripts and the core's
# numora.js in one), each gzipped as a server sends it.
total=0
for file in index.html numora.wasm page.js; do
    total=$((total + $(gzip -9 -c "$build/$file" | wc -c)))
done
kb=$(((total + 512) / 1024))
if [ "$total" -le $((250 * 1024)) ]; then
    pass "the page, numora.wasm and page.js: $kb KB gzipped, within 250 KB"
else
    fail "the page, numora.wasm and page.js: $kb KB gzipped, over 250 KB"
fi

while read -r verdict what; do
    case $verdict in
    PASS) pass "$what" ;;
    FAIL) fail "$what" ;;
    *) echo "  $verdict $what" ;;
    esac
done < <(timeout 1200 /usr/bin/python3 "$root/web/testing/page_test.py" "$build" 2>&1 || echo "FAIL the browser tests ended with an error")

finish
