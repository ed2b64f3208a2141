# The counted checks of a test script, sourced by it: pass and fail count one check each and say
# it; check runs a command as one check; finish ends the script with "N passed, M failed" and
# fails when any check did, or when none ran.
#
#   . "$root/tools/checks.sh"

started=$SECONDS
passed=0
failed=0
pass() {
    passed=$((passed + 1))
    echo "PASS $*"
}
fail() {
    failed=$((failed + 1))
    echo "FAIL $*"
}
# check WHAT COMMAND...: one check, passed when the command succeeds.
check() {
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}
finish() {
    echo "Whole script: $((SECONDS - started)) s"
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
    exit
}
