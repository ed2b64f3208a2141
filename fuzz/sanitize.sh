#!/usr/bin/env bash
# Builds the whole program and its tests (the core's, the window's and the monkey) with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and runs them there. Any build error, warning (-Werror), sanitizer
# report or failing test makes the script exit non-zero.
#
#   fuzz/sanitize.sh            # the default compiler (GCC on Debian)
#   CXX=clang++-14 fuzz/sanitize.sh
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-asan"
jobs="$(nproc)"

# A sanitizer report fails the test that printed it, and a leak counts as a report.
# (No strict_string_checks: libxkbcommon-x11 hands strndup buffers of known length that end in
# no NUL, which that check reports although strndup never reads past its bound.)
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

cmake -S "$root" -B "$build" \
    -DCMAKE_BUILD_TYPE=Debug \
    -DNUMORA_SANITIZE=ON \
    -DNUMORA_QT=ON \
    -DNUMORA_WERROR=ON
cmake --build "$build" --parallel "$jobs"
# memcheck is valgrind's run, which cannot watch a sanitized program.
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" \
    --exclude-regex '^memcheck$'
