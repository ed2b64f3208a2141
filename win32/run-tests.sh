#!/bin/bash
# Builds Numora's Win32 front-end and the core's tests with mingw-w64 into build-win32/ at the
# top of the repository, and tests them under Wine:
#
#   1. the build: Numora.exe, its test build NumoraSeeded.exe, the core's tests that
#      tests/tests.cmake lists, each as a test program, keys_test.exe, seed_digits.exe and
#      read_accessible.exe; Numora.exe holds no trace of NUMORA_SEED;
#   2. the version record, the icons and the manifest of Numora.exe, read back with pefile;
#   3. the core's tests, each program under Wine, and the table of keys that every front-end
#      answers alike (tests/conformance/keys.h) through the Win32 key table;
#   4. NumoraSeeded.exe under Wine on a private Xvfb: the window and its client size, the controls in
#      place on a screenshot, and a short drill typed with real X key events (XTEST): Start, a
#      letter that shows the warning sign, a wrong answer that leaves it (the sheet, its cells,
#      the sign, the entry box and the status bar read back through MSAA, and the narrator's
#      words heard through WinEvents, as a screen reader reads them), a right answer that moves the
#      highlighted cell on, a pasted answer of 32,768 characters, a click on a cell, a sum typed
#      half before and half after
#      a click away and back, Tab and an arrow key that choose a longer sheet, and a click on
#      Exit that ends the program with status 0;
#   5. the record of two sheets played to their end in %LOCALAPPDATA%, read with sqlite3, and
#      the Progress window: F2, its chart, Escape and the window menu;
#   6. the window again at 144 dots per inch: its size and the grid scale, the warning sign at
#      its own 32 x 32 pixels, and the close command ends the program with status 0;
#   7. the Progress window on a record of 300 drills written here with Python's sqlite3, on a
#      larger screen: its table of facts read through MSAA as a table (its header row of column
#      headers, its rows each with its row header and cells, every cell named by the figures
#      computed from the database) and walked with the keys (the focus events of the cells),
#      and its screenshots in the light, dark and high-contrast colours at 96 and 192 dots per
#      inch (scale 1 and 2), each checked against the core's colours of that theme
#      (theme_colours.exe) and saved as build-win32/progress-THEME-at-scale-N.png.
#
# The drill runs NumoraSeeded.exe with NUMORA_SEED set, so its digits are known beforehand
# (Numora.exe itself reads no variable of its own): seed_digits.exe,
# built from the core, prints the digits that a drill with that seed draws. The prefix is set
# to the classic look and to 96 dots per inch (144 for step 5); the screen checks take their
# positions from the design's twips turned into pixels at that DPI, and their colours from the
# prefix's system colours.
#
# Every step is bounded in time; the script ends with "N passed, M failed" and fails when any
# check did. Needs cmake, g++-mingw-w64-x86-64, wine and wine64, icoutils, python3-pefile, xvfb,
# xdotool, x11-utils, imagemagick and sqlite3.
#
#   win32/run-tests.sh
set -u -o pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-win32
python=/usr/bin/python3 # Debian's, which has pefile
checks=("$python" "$root/win32/testing/checks.py")
seed=20240611
. "$root/tools/checks.sh"

xvfb_pid=
numora_pid=
colours_changed=
cleanup() {
    [ -n "$numora_pid" ] && kill "$numora_pid" 2>/dev/null
    # A run that ended inside step 7 leaves the prefix with its own colours again.
    [ -n "$colours_changed" ] && set_colours "${light_colours[@]}"
    [ -n "${WINEPREFIX:-}" ] && timeout 30 wineserver -k 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

# ---- 1. Build ----

mkdir -p "$build"
t=$SECONDS
# The tests' build keeps its debug information, whatever build type `make windows` left here.
if timeout 600 cmake -S "$root/win32" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/win32/toolchain-mingw64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUMORA_WERROR=ON >"$build/configure.log" 2>&1 &&
    timeout 1800 cmake --build "$build" -j"$(nproc)" >"$build/build.log" 2>&1; then
    pass "build of Numora.exe, NumoraSeeded.exe, the core's tests, seed_digits.exe and read_accessible.exe ($((SECONDS - t)) s)"
else
    fail "build: see $build/configure.log and $build/build.log"
    tail -20 "$build/build.log" 2>/dev/null
    finish
fi

# The shipped program reads no variable of its own: the name is in neither of its encodings.
# The test build has it, so the search itself is sound.
has_name() { grep -q -a NUMORA_SEED "$1" || grep -q -a -P 'N\x00U\x00M\x00O\x00R\x00A\x00_\x00S\x00E\x00E\x00D' "$1"; }
check "Numora.exe holds no NUMORA_SEED, NumoraSeeded.exe does" eval '! has_name "$build/Numora.exe" && has_name "$build/NumoraSeeded.exe"'

# ---- 2. Numora.exe's resources ----

# The one definition of the version, which the build reads too.
version=$(sed -n 's/^set(NUMORA_VERSION \([0-9.]*\))$/\1/p' "$root/cmake/version.cmake")
version_text=$(sed -n 's/^set(NUMORA_VERSION_TEXT "\([^"]*\)")$/\1/p' "$root/cmake/version.cmake")
while read -r verdict what; do
    if [ "$verdict" = PASS ]; then pass "$what"; else fail "$what"; fi
done < <("${checks[@]}" pe "$build/Numora.exe" "$version" "$version_text" 2>&1 || echo "FAIL reading Numora.exe")

# ---- 3. Wine and the core's tests ----

# The private X server comes first: the Wine session that starts with the first Wine program
# keeps the display it found, for every program after it.
# start_xvfb SIZE: a private X server of that screen size, $DISPLAY from then on.
start_xvfb() {
    local display_file=$build/xvfb.display
    : >"$display_file"
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$display_file" 2>"$build/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 300); do
        [ -s "$display_file" ] && break
        sleep 0.2
    done
    if [ ! -s "$display_file" ]; then
        fail "Xvfb did not start: see $build/xvfb.log"
        finish
    fi
    export DISPLAY=:$(head -1 "$display_file")
}
start_xvfb 1024x768

export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A session of this prefix left over from an earlier run would hold on to its old display.
timeout 30 wineserver -k 2>/dev/null
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    t=$SECONDS
    if timeout 300 wineboot -i >"$build/wineboot.log" 2>&1 && timeout 120 wineserver -w; then
        echo "First Wine start (a new prefix): $((SECONDS - t)) s"
    else
        fail "wineboot -i: see $build/wineboot.log"
        finish
    fi
fi

# The classic look, without the theme that Wine installs: so every colour on the screen is a
# system colour, which the screen checks read from the prefix (GetSysColor's table).
timeout 60 wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' \
    /v ThemeActive /t REG_SZ /d 0 /f >/dev/null 2>&1 || fail "switching the prefix to the classic look"
# set_dpi DPI: the dots per inch of the next Wine session.
set_dpi() {
    timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 &&
        timeout 60 wineserver -w
}
set_dpi 96 || fail "setting the prefix to 96 dots per inch"

t=$SECONDS
# The core's tests as tests/tests.cmake lists them for every build.
mapfile -t core_tests < <(sed -n 's/^    \([a-z0-9_]*_test\)$/\1/p' "$root/tests/tests.cmake")
[ "${#core_tests[@]}" -gt 0 ] || fail "no core test listed in tests/tests.cmake"
for name in "${core_tests[@]}"; do
    if [ ! -f "$build/$name.exe" ]; then
        fail "core test $name: not built"
    elif timeout 300 wine "$build/$name.exe" --gtest_brief=1 >"$build/$name.log" 2>&1; then
        pass "core test $name under Wine: $(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests*\./\1 tests passed/p' "$build/$name.log")"
    else
        fail "core test $name under Wine: see $build/$name.log"
        grep -E '^\[  FAILED|Failure' "$build/$name.log" | head -10
    fi
done
echo "Core tests under Wine: $((SECONDS - t)) s"

# The table of keys that every front-end answers alike, through the Win32 key table.
while read -r verdict what; do
    case $verdict in
    PASS) pass "keys: $what" ;;
    FAIL) fail "keys: $what" ;;
    esac
done < <(timeout 120 wine "$build/keys_test.exe" 2>&1 | tr -d '\r' || echo "FAIL the keys test ended with an error")

# The digits of the seeded drill, from the core itself: the column digits, then the rows'.
mapfile -t digits < <(timeout 120 wine "$build/seed_digits.exe" "$seed" 2>/dev/null | tr -d '\r')
read -r -a col_digits <<<"${digits[0]:-}"
read -r -a row_digits <<<"${digits[1]:-}"
if [ "${#col_digits[@]}" -ne 10 ] || [ "${#row_digits[@]}" -ne 3 ]; then
    fail "seed_digits.exe gave no drill: '${digits[*]:-}'"
    finish
fi

# ---- 4. Numora.exe on the private X server ----

# Twips to pixels at $dpi dots per inch, rounded to the nearest, as rt::to_pixels does.
dpi=96
px() { echo $((($1 * dpi + 720) / 1440)); }

# launch: starts Numora.exe with the seed and finds its window and the client area's place on
# the screen (without a window manager, the X window that Wine makes is the client area).
launch() {
    local t=$SECONDS geometry
    NUMORA_SEED=$seed timeout 300 wine "$build/NumoraSeeded.exe" >"$build/numora.log" 2>&1 &
    numora_pid=$!
    window=$(timeout 120 xdotool search --sync --name '^Numora$' 2>/dev/null | head -1)
    if [ -z "$window" ]; then
        fail "the window titled Numora appears at $dpi dots per inch"
        finish
    fi
    pass "the window titled Numora appears at $dpi dots per inch ($((SECONDS - t)) s after launch)"
    geometry=$(xwininfo -id "$window")
    ox=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
    oy=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
    width=$(sed -n 's/.*Width: *//p' <<<"$geometry")
    height=$(sed -n 's/.*Height: *//p' <<<"$geometry")
    check "client area is $(px 7656) x $(px 5592) at $dpi dots per inch (is ${width} x ${height})" \
        [ "$width" = "$(px 7656)" -a "$height" = "$(px 5592)" ]
}

# exit_by_click: a click on Exit ends the program, and Wine hands back its exit status.
exit_by_click() {
    local status
    xdotool mousemove --sync $((ox + $(px 240) + $(px 1092) / 2)) $((oy + $(px 3600) + $(px 372) / 2)) click 1
    wait "$numora_pid"
    status=$?
    numora_pid=
    check "a click on Exit ends the program with status 0 at $dpi dots per inch (is $status)" [ "$status" -eq 0 ]
}

screen=$build/screen.ppm
shoot() { import -window root -depth 8 "ppm:$screen" 2>/dev/null; }
# The colour at a point of the client area, as "r g b".
colour_at() { "${checks[@]}" pixel "$screen" $((ox + $1)) $((oy + $2)); }
# How many pixels of a kind (yellow, red, dark, light) lie in a rectangle of the client area.
count_in() { "${checks[@]}" count "$screen" $((ox + $1)) $((oy + $2)) $((ox + $3)) $((oy + $4)) "$5"; }
# until_shown SECONDS COMMAND...: takes screenshots until the command holds (SECONDS bounds a
# failing check only; $patience suits a busy machine of two cores).
patience=30
until_shown() {
    local limit=$((SECONDS + $1))
    shift
    while :; do
        shoot && "$@" && return 0
        [ "$SECONDS" -ge "$limit" ] && return 1
        sleep 0.2
    done
}
is_colour() { [ "$(colour_at "$1" "$2")" = "$3" ]; }
at_least() { [ "$(count_in "$1" "$2" "$3" "$4" "$5")" -ge "$6" ]; }
none_in() { [ "$(count_in "$1" "$2" "$3" "$4" "$5")" -eq 0 ]; }

# The system colours that GetSysColor gives in this prefix.
syscolour() { "${checks[@]}" syscolour "$WINEPREFIX/user.reg" "$1"; }
face=$(syscolour ButtonFace)
paper=$(syscolour Window)
highlight=$(syscolour Hilight)

# Where things are: the grid's cells from its origin, 500 twips wide and 400 high each.
cell_x() { echo $(($(px 1560) + $(px $((500 * $1))) + $2)); } # column, offset into it
cell_y() { echo $(($(px 360) + $(px $((400 * $1))) + $2)); } # row, offset into it
cell_box() { # row col: the inside of a cell, as x0 y0 x1 y1
    echo "$(cell_x "$2" 1) $(cell_y "$1" 1) $(($(cell_x $(($2 + 1)) 0) - 1)) $(($(cell_y $(($1 + 1)) 0) - 1))"
}
pic1_box="$(px 6120) $(px 4920) $(($(px 6120) + 32)) $(($(px 4920) + $(px 432)))"
label3_box="$(px 2760) $(px 4920) $(($(px 2760) + $(px 732))) $(($(px 4920) + $(px 492)))"

# The Start button: its face, its caption in the middle, its shadowed lower edge.
start_x=$(px 240) start_y=$(px 2160) start_w=$(px 1092) start_h=$(px 372)
start_button_drawn() {
    is_colour $((start_x + 6)) $((start_y + start_h / 2)) "$face" &&
        at_least $((start_x + start_w / 4)) $((start_y + 4)) $((start_x + start_w * 3 / 4)) $((start_y + start_h - 4)) dark 10 &&
        ! is_colour $((start_x + start_w / 2)) $((start_y + start_h - 1)) "$face"
}

# The window as it opens, once it is drawn: Wine paints each control by itself, so the sheet's
# highlighted cell may be on the screen before the buttons are (a busy machine shows it).
launch
launch_drawn() { is_colour "$(cell_x 1 5)" "$(cell_y 1 13)" "$highlight" && start_button_drawn; }
until_shown "$patience" launch_drawn || true
while read -r what x y rgb; do
    [ -z "$what" ] && continue
    got=$(colour_at "$x" "$y")
    check "${what//_/ } at $x,$y is $rgb (is $got)" [ "$got" = "$rgb" ]
done <<EOF
form_background                $(px 4500)           $(px 3000)                      $face
grid_header_cell               $(cell_x 0 5)        $(cell_y 0 5)                   $face
grid_header_line_(black)       $(($(cell_x 1 0) - 1)) $(cell_y 2 13)                0 0 0
answer_cell                    $(cell_x 1 16)       $(cell_y 2 13)                  $paper
answer_cell_line_(light_grey)  $(($(cell_x 2 0) - 1)) $(cell_y 2 13)                192 192 192
first_answer_cell_highlighted  $(cell_x 1 5)        $(cell_y 1 13)                  $highlight
grey_beyond_the_last_column    $(($(cell_x 11 0) + 3)) $(cell_y 1 13)               128 128 128
EOF
check "Start button: face, caption and edge in place" start_button_drawn
check "no warning sign before a drill" none_in $pic1_box yellow

# The focus starts on Start, so Enter starts the drill; the seconds count shows in red.
xdotool mousemove --sync $((ox + $(px 4500))) $((oy + $(px 3000)))
xdotool key Return
check "Enter on Start begins the drill: the seconds count runs" until_shown "$patience" at_least $label3_box red 10

# What a screen reader hears from here on: the WinEvents of the window, a description change of
# the focused control for each of the narrator's sentences (read_accessible.exe listen).
heard_file=$build/heard.txt
# Each listener listens until its section kills it (or the cleanup's wineserver -k): a busy
# 2-core machine took longer than the three minutes it once had over the section's checks, and
# the next task said after the right answer went unheard.
timeout 1900 wine "$build/read_accessible.exe" listen 1800 >"$heard_file" 2>/dev/null &
listener_pid=$!
heard() { tr -d '\r' <"$heard_file" | grep -qxF "$1"; }
# A sentence that the narrator must say; what was heard last is shown where it was not.
check_said() {
    if until_shown "$patience" heard "$2"; then pass "$1"; else fail "$1 (heard last: $(tr -d '\r' <"$heard_file" | tail -4 | paste -sd '|' -))"; fi
}
until_shown "$patience" heard listening || fail "the WinEvent listener did not start"

xdotool key x
check "a letter shows the warning sign" until_shown "$patience" at_least $pic1_box yellow 100

# What a screen reader reads of Numora's own windows through MSAA (read_accessible.exe): the
# sheet a table (role 24) named "Sheet" whose value tells the current cell, the sign an alert
# (role 8) named by its meaning.
read_accessible() { timeout 60 wine "$build/read_accessible.exe" 2>/dev/null | tr -d '\r'; }
accessible=$(read_accessible)
sheet_read=$(grep '^sheet ' <<<"$accessible")
sign_read=$(grep '^sign ' <<<"$accessible")
task="${row_digits[0]} plus ${col_digits[0]}"
check "MSAA: the sheet is a table named Sheet, valued by its current cell (reads: $sheet_read)" \
    grep -qE "^sheet 24 [^|]*\| Sheet \| row 1, column 1: $task \|" <<<"$sheet_read"
check "MSAA: the sign is an alert named Digits only after a letter (reads: $sign_read)" \
    grep -qE "^sign 8 [^|]*\| Digits only \|" <<<"$sign_read"
entry_read=$(grep '^entry ' <<<"$accessible")
check "MSAA: the entry box is named Ans. and described by its task, or by the words just said (reads: $entry_read)" \
    grep -qE "^entry 42 [^|]*\| Ans\. \| [^|]* \| (row 1, column 1: $task|Digits only\.)$" <<<"$entry_read"
check "MSAA: the seconds display is the window's status bar (reads: $(grep '^status ' <<<"$accessible"))" \
    grep -qE "^status 23 [^|]*\| [0-9]+ \|" <<<"$accessible"
cells_read() {
    grep -qx "cells 44" <<<"$accessible" &&
        grep -qE "^cell 0 1 25 [^|]*\| ${col_digits[0]} \|" <<<"$accessible" &&
        grep -qE "^cell 1 0 26 [^|]*\| ${row_digits[0]} \|" <<<"$accessible" &&
        grep -qE "^cell 1 1 29 [^|]*\|  \|  \| $task$" <<<"$accessible"
}
check "MSAA: the sheet's 44 cells are its children, the headers named by their digits, the first answer cell described by its headers' task ($(grep '^cell' <<<"$accessible" | tr '\n' ';'))" \
    cells_read
check "WinEvents: the refused letter is an alert named Digits only, and said" \
    until_shown "$patience" eval 'heard "alert Digits only" && heard "said Digits only."' 

# Three digits show whole in the entry box, none scrolled out of view (its margins are the
# layer's, not the EDIT control's own); Backspace takes them away again.
xdotool type --delay 50 412
until_shown "$patience" eval 'read_accessible | grep -q "^edit [0-9]* | 412 |"' || true
entry_read=$(read_accessible | grep '^edit ')
check "the entry box shows 412 whole at 96 dpi: its first character in view (reads: $entry_read)" \
    grep -qE "^edit 0 \| 412 \|" <<<"$entry_read"
xdotool key BackSpace BackSpace BackSpace

# A wrong answer: the 0 shows in the current cell as it is typed, and goes at Enter.
xdotool key 0
check "the entry shows in the current cell" until_shown "$patience" at_least $(cell_box 1 1) light 5
xdotool key Return
wrong_answer_kept() {
    [ "$(count_in $pic1_box yellow)" -ge 100 ] && is_colour "$(cell_x 1 5)" "$(cell_y 1 13)" "$highlight"
}
if until_shown "$patience" none_in $(cell_box 1 1) light; then
    check "a wrong answer leaves the warning sign and the current cell" until_shown "$patience" wrong_answer_kept
    sign_read=$(read_accessible | grep '^sign ')
    check "MSAA: the sign is named Wrong answer after a wrong answer (reads: $sign_read)" \
        grep -qE "^sign 8 [^|]*\| Wrong answer \|" <<<"$sign_read"
    check_said "WinEvents: the wrong answer is said with the same task" "said Wrong answer. $task."
else
    fail "a wrong answer empties the current cell"
fi

# The right answer moves the highlighted cell one to the right and hides the sign.
sum=$((row_digits[0] + col_digits[0]))
xdotool type --delay 50 "$sum"
xdotool key Return
right_answer_taken() {
    is_colour "$(cell_x 1 5)" "$(cell_y 1 13)" "$paper" &&
        at_least $(cell_box 1 1) dark 5 && none_in $pic1_box yellow
}
if until_shown "$patience" is_colour "$(cell_x 2 5)" "$(cell_y 1 13)" "$highlight"; then
    check "the right answer $sum moves the highlight on, leaves the sum in the cell and hides the sign" \
        until_shown "$patience" right_answer_taken
    check_said "WinEvents: the right answer is said as the next task alone" "said ${row_digits[0]} plus ${col_digits[1]}."
else
    fail "the right answer $sum moves the highlighted cell to the right"
fi

# The entry box takes text of any length: 32,767 zeros (the EDIT control's own default limit)
# and the right sum after them, pasted through the X clipboard, are judged right.
sum=$((row_digits[0] + col_digits[1]))
owner=$("${checks[@]}" clipboard-owner)
printf '%s%s' "$(printf '0%.0s' $(seq 32767))" "$sum" | timeout 60 xclip -selection clipboard -loops 1 &
clip_pid=$!
# Ctrl+V once xclip holds the clipboard.
limit=$((SECONDS + patience))
while [ "$("${checks[@]}" clipboard-owner)" = "$owner" ] && [ "$SECONDS" -lt "$limit" ]; do sleep 0.1; done
xdotool key ctrl+v
xdotool key Return
check "32,767 zeros and the right sum $sum, pasted, are judged right: the highlight moves on" \
    until_shown "$patience" is_colour "$(cell_x 3 5)" "$(cell_y 1 13)" "$highlight"
kill "$clip_pid" 2>/dev/null
wait "$clip_pid" 2>/dev/null

# A click on an answer cell makes it the current cell; the focus stays in the entry box.
xdotool mousemove --sync $((ox + $(cell_x 3 10))) $((oy + $(cell_y 2 13))) click 1
check "a click on the cell of row 2, column 3 highlights it" \
    until_shown "$patience" is_colour "$(cell_x 3 5)" "$(cell_y 2 13)" "$highlight"

# The caret after the program sets the entry's text is at its end: the first digit of a sum,
# a click away and back (which puts the digit back into the entry box), then the second digit
# make the sum, not its digits the wrong way round. A cell of row 2 with a two-digit sum whose
# digits differ shows which.
caret_col=
for c in 3 4 5 6 7 8 9; do
    s=$((row_digits[1] + col_digits[c - 1]))
    if [ "$s" -ge 10 ] && [ "$s" -ne 11 ]; then
        caret_col=$c caret_sum=$s
        break
    fi
done
if [ -z "$caret_col" ]; then
    fail "no cell of row 2 for the caret check with seed $seed"
else
    click_cell() { xdotool mousemove --sync $((ox + $(cell_x "$2" 10))) $((oy + $(cell_y "$1" 13))) click 1; }
    click_cell 2 "$caret_col"
    until_shown "$patience" is_colour "$(cell_x "$caret_col" 5)" "$(cell_y 2 13)" "$highlight" || true
    xdotool key "${caret_sum:0:1}"
    until_shown "$patience" at_least $(cell_box 2 "$caret_col") light 3 || true
    click_cell 2 $((caret_col + 1))
    until_shown "$patience" is_colour "$(cell_x $((caret_col + 1)) 5)" "$(cell_y 2 13)" "$highlight" || true
    click_cell 2 "$caret_col"
    until_shown "$patience" is_colour "$(cell_x "$caret_col" 5)" "$(cell_y 2 13)" "$highlight" || true
    xdotool key "${caret_sum:1:1}" Return
    check "typed after a click back, the second digit follows the first: $caret_sum is right in row 2, column $caret_col" \
        until_shown "$patience" is_colour "$(cell_x $((caret_col + 1)) 5)" "$(cell_y 2 13)" "$highlight"
fi

# Tab goes from the entry box to the selected option, and Down selects the next: five rows.
xdotool key Tab
xdotool key Down
check "Tab and Down choose the middle length: the sheet has five rows" \
    until_shown "$patience" is_colour "$(cell_x 1 16)" "$(cell_y 4 13)" "$paper"
check_said "WinEvents: the change of length is said in one sentence" "said Sheet of 5 rows."
kill "$listener_pid" 2>/dev/null
wait "$listener_pid" 2>/dev/null

exit_by_click

# The Progress window, shown or not.
progress_id() { xdotool search --onlyvisible --name '^Progress — Numora$' 2>/dev/null | head -1; }
progress_window() { [ -n "$(progress_id)" ]; }
no_progress_window() { [ -z "$(progress_id)" ]; }

# ---- 5. The record of the drills, in %LOCALAPPDATA%\Numora\numora.sqlite ----

# Two short sheets played to their end, with the digits of the seeded drills: two done drills
# in the database that the sqlite3 client reads, each of 30 answer times that add up to the
# seconds shown within 1 s. (Wine's %LOCALAPPDATA% is a folder of the prefix.)
local_app_data=$(timeout 60 wine cmd /c echo '%LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
database=$(timeout 60 winepath -u "$local_app_data\\Numora\\numora.sqlite" 2>/dev/null)
mapfile -t drill_digits < <(timeout 120 wine "$build/seed_digits.exe" "$seed" 2 2>/dev/null | tr -d '\r')
if [ -z "$database" ] || [ "${#drill_digits[@]}" -ne 4 ]; then
    fail "the record's place under %LOCALAPPDATA% ('$local_app_data': '$database') and two drills' digits"
else
    rm -f "$database" "$database-wal" "$database-shm"
    drills_done() { [ "$(sqlite3 "$database" 'SELECT count(*) FROM drill WHERE done' 2>/dev/null)" = "$1" ]; }
    # play_sheet N: the N-th drill's 30 right answers, typed.
    play_sheet() {
        local cols rows keys=() r c
        read -r -a cols <<<"${drill_digits[$((2 * $1))]}"
        read -r -a rows <<<"${drill_digits[$((2 * $1 + 1))]}"
        for r in 0 1 2; do
            for c in 0 1 2 3 4 5 6 7 8 9; do
                keys+=($(sed 's/./& /g' <<<"$((rows[r] + cols[c]))") Return)
            done
        done
        xdotool key --delay 30 "${keys[@]}"
    }
    # The seconds shown and the sum of the answer times of drill N (1-based), in milliseconds.
    drill_times() { sqlite3 "$database" "SELECT seconds, (SELECT count(ms) FROM answer WHERE drill = d.id), (SELECT sum(ms) FROM answer WHERE drill = d.id) FROM drill d WHERE id = $1" 2>/dev/null; }
    times_add_up() {
        local seconds count sum
        IFS='|' read -r seconds count sum <<<"$(drill_times "$1")"
        [ "$count" = 30 ] && [ $((sum - seconds * 1000)) -le 1000 ] && [ $((seconds * 1000 - sum)) -le 1000 ]
    }
    launch
    xdotool key Return
    until_shown "$patience" at_least $label3_box red 10 || true
    play_sheet 0
    check "a short sheet played to its end is one done drill in %LOCALAPPDATA%\\Numora\\numora.sqlite" until_shown "$patience" drills_done 1
    check "its 30 answer times add up to the seconds shown within 1 s ($(drill_times 1))" times_add_up 1
    xdotool mousemove --sync $((ox + start_x + start_w / 2)) $((oy + start_y + start_h / 2)) click 1
    until_shown "$patience" is_colour "$(cell_x 1 5)" "$(cell_y 1 13)" "$highlight" || true
    # Start leaves the entry box as it was: it still shows the first cell's answer.
    xdotool key BackSpace BackSpace
    play_sheet 1
    check "a second sheet makes two done drills" until_shown "$patience" drills_done 2
    check "the second's 30 answer times add up too ($(drill_times 2))" times_add_up 2
    # The Progress window beside the drill window: F2 opens it, with a chart of the two sheets
    # drawn with GDI in the core's colours; Escape hides it; the window menu opens it again.
    xdotool key F2
    check "F2 opens the Progress window" until_shown "$patience" progress_window
    marks_shown() {
        local X Y WIDTH HEIGHT WINDOW SCREEN
        eval "$(xdotool getwindowgeometry --shell "$(progress_id)")"
        [ "$("${checks[@]}" count "$screen" "$X" "$Y" $((X + WIDTH)) $((Y + HEIGHT)) mark)" -ge 40 ]
    }
    check "its chart shows the two sheets' marks in the core's colour" until_shown "$patience" marks_shown
    import -window root "$build/progress-window.png" 2>/dev/null || true
    xdotool key Escape
    check "Escape hides it" until_shown "$patience" no_progress_window
    # The window menu comes up on a later message of Wine's, which a busy machine may make late:
    # a letter typed before it goes to the drill instead, so the menu is asked for again until
    # its letter opens the window.
    from_the_window_menu() {
        local pause
        for pause in 0.3 0.6 1 2 3; do
            xdotool key alt+space
            sleep "$pause"
            xdotool key p
            until_shown 10 progress_window && return 0
            xdotool key Escape
        done
        return 1
    }
    check "the window menu's Progress… opens it again" from_the_window_menu
    xdotool key Escape
    until_shown "$patience" no_progress_window || true
    exit_by_click
fi

# ---- 6. The same window at 144 dots per inch ----

# Everything scales: the client area, the grid, the fonts. The prefix goes back to 96 after.
set_dpi 144 || fail "setting the prefix to 144 dots per inch"
dpi=144
launch
check "the first answer cell is highlighted where 144 dots per inch put it" \
    until_shown "$patience" is_colour "$(cell_x 1 5)" "$(cell_y 1 13)" "$highlight"
# The warning sign keeps its own 32 x 32 pixels at any resolution: none of it lies beyond them
# in its 49 x 43 box.
xdotool key Return x
sign_left=$(px 6120) sign_top=$(px 4920)
sign_unscaled() {
    at_least $sign_left $sign_top $((sign_left + 31)) $((sign_top + 31)) yellow 100 &&
        none_in $((sign_left + 32)) $sign_top $((sign_left + $(px 492) - 1)) $((sign_top + $(px 432) - 1)) yellow &&
        none_in $sign_left $((sign_top + 32)) $((sign_left + 31)) $((sign_top + $(px 432) - 1)) yellow
}
check "the warning sign is drawn 32 x 32 at 144 dots per inch" until_shown "$patience" sign_unscaled
# The short sheet typed to its end: a screen reader hears the end of the sheet in one sentence,
# with the best short sheet of the record before it (the two of step 5), read here with sqlite3.
best=$(sqlite3 "$database" 'SELECT min(seconds) FROM drill WHERE done AND rows = 3' 2>/dev/null)
timeout 1900 wine "$build/read_accessible.exe" listen 1800 >"$heard_file" 2>/dev/null &
listener_pid=$!
until_shown "$patience" heard listening || fail "the WinEvent listener did not start"
for r in 0 1 2; do
    for c in $(seq 0 9); do
        xdotool type --delay 30 "$((row_digits[r] + col_digits[c]))"
        xdotool key Return
    done
done
sheet_done() {
    local line seconds want
    line=$(tr -d '\r' <"$heard_file" | grep -m1 -E "^said Sheet done in [0-9]+ seconds?\.") || return 1
    seconds=$(sed -E 's/^said Sheet done in ([0-9]+).*/\1/' <<<"$line")
    want="said Sheet done in $seconds second$([ "$seconds" = 1 ] || echo s)."
    if [ -n "$best" ] && [ "$seconds" -lt "$best" ]; then
        want="$want A new best on Short: the best was $best."
    elif [ -n "$best" ]; then
        want="$want Your best on Short: $best."
    fi
    [ "$line" = "$want" ]
}
check "WinEvents: the end of the sheet is said with its seconds and the best before it (${best:-none})" until_shown "$patience" sheet_done
kill "$listener_pid" 2>/dev/null
wait "$listener_pid" 2>/dev/null
# The window's close command (Alt+F4, which DefWindowProc turns into SC_CLOSE) ends it too.
xdotool key alt+F4
wait "$numora_pid"
status=$?
numora_pid=
check "the close command ends the program with status 0 (is $status)" [ "$status" -eq 0 ]
set_dpi 96 || fail "setting the prefix back to 96 dots per inch"

# ---- 7. The Progress window on a record of 300 drills, in three themes at scale 1 and 2 ----

# A screen that holds the whole window at 192 dots per inch; the Wine session ends first, since
# it keeps the display it started on.
timeout 30 wineserver -k 2>/dev/null
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
start_xvfb 2400x1800

fixture_db=$build/progress-fixture.sqlite
rm -f "$fixture_db"
if [ -z "${database:-}" ] || ! "${checks[@]}" fixture "$fixture_db" 300; then
    fail "a record of 300 drills for the Progress window"
    finish
fi
# The desktop's colours of each theme, as [Control Panel\Colors] sets them: the light ones the
# prefix's own; dark ones; and the black and white of a high-contrast theme.
colour_names=(Window WindowText ButtonFace ButtonText)
light_colours=()
for name in "${colour_names[@]}"; do light_colours+=("$(syscolour "$name")"); done
dark_colours=("30 30 30" "232 232 232" "45 45 45" "232 232 232")
contrast_colours=("0 0 0" "255 255 255" "0 0 0" "255 255 255")
# set_colours COLOUR...: the desktop's colours of the next Wine session, in colour_names' order.
set_colours() {
    local i values=("$@")
    colours_changed=1
    for i in "${!colour_names[@]}"; do
        timeout 60 wine reg add 'HKCU\Control Panel\Colors' /v "${colour_names[$i]}" /t REG_SZ /d "${values[$i]}" /f >/dev/null 2>&1 || return 1
    done
    timeout 60 wineserver -w
}
readout=$build/progress-readout.txt
read_progress() { timeout 60 wine "$build/read_accessible.exe" progress 2>/dev/null | tr -d '\r' >"$readout"; }
progress_read() { read_progress && grep -q '^place 9 9 29 ' "$readout"; }
shot_checks() { "${checks[@]}" progress-shot "$screen" "$readout" "$build/theme-colours.txt" "$database" "$scale"; }
shot_right() { ! shot_checks | grep -q '^FAIL'; }
open_by_f2() {
    local attempt
    until_shown "$patience" is_colour "$(cell_x 1 5)" "$(cell_y 1 13)" "$highlight" || true
    xdotool mousemove --sync $((ox + $(px 4500))) $((oy + $(px 3000)))
    # A key pressed before Wine has made the window active is lost: F2 again until it opens.
    for attempt in 1 2 3 4 5; do
        xdotool key F2
        until_shown 10 progress_window && return 0
    done
    return 1
}
# The words of a fact cell, from the database.
fact() { "${checks[@]}" fact-name "$database" "$1" "$2"; }

for scale in 1 2; do
    dpi=$((96 * scale))
    set_dpi "$dpi" || fail "setting the prefix to $dpi dots per inch"
    for theme in light dark high-contrast; do
        case $theme in
        light) set_colours "${light_colours[@]}" ;;
        dark) set_colours "${dark_colours[@]}" ;;
        high-contrast) set_colours "${contrast_colours[@]}" ;;
        esac || fail "setting the prefix's colours to the $theme theme"
        timeout 60 wine "$build/theme_colours.exe" "$theme" 2>/dev/null | tr -d '\r' >"$build/theme-colours.txt"
        cp "$fixture_db" "$database"
        rm -f "$database-wal" "$database-shm"
        launch
        # Without a window manager the keys go to the window under the pointer.
        if ! open_by_f2; then
            fail "F2 opens the Progress window on the record of 300 drills ($theme, scale $scale)"
            exit_by_click
            continue
        fi
        if ! until_shown "$patience" progress_read; then
            fail "read_accessible.exe reads the Progress window's table ($theme, scale $scale): $(head -3 "$readout")"
            xdotool key Escape
            exit_by_click
            continue
        fi
        # The window once its table shows the record's figures (Wine paints each control by itself).
        until_shown "$patience" shot_right || true
        eval "$(xdotool getwindowgeometry --shell "$(progress_id)")"
        convert "$screen" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$build/progress-$theme-at-scale-$scale.png" 2>/dev/null ||
            fail "saving the screenshot progress-$theme-at-scale-$scale.png"
        while read -r verdict what; do
            case $verdict in
            PASS) pass "$theme, scale $scale: $what" ;;
            FAIL) fail "$theme, scale $scale: $what" ;;
            esac
        done < <(shot_checks 2>&1 || echo "FAIL checking the screenshot")
        if [ "$theme" = light ]; then
            # What a screen reader reads of the table, against the figures of the database.
            while read -r verdict what; do
                case $verdict in
                PASS) pass "scale $scale: $what" ;;
                FAIL) fail "scale $scale: $what" ;;
                esac
            done < <("${checks[@]}" facts "$database" "$readout" 2>&1 || echo "FAIL checking the table read through MSAA")
        fi
        if [ "$theme" = light ] && [ "$scale" = 1 ]; then
            # The keys walk the cells, and a screen reader hears each cell that takes the focus:
            # Tab from the summary past the length to the table, then the arrows, End, Ctrl+Home
            # and Ctrl+End.
            timeout 1900 wine "$build/read_accessible.exe" listen 1800 focus >"$heard_file" 2>/dev/null &
            listener_pid=$!
            until_shown "$patience" heard listening || fail "the WinEvent listener did not start"
            focus_on() { heard "focus 29 | $(fact "$1" "$2")"; }
            xdotool key Tab Tab
            check "Tab reaches the table of facts: its first cell has the focus ($(fact 1 1))" until_shown "$patience" focus_on 1 1
            for move in "Right 1 2" "Down 2 2" "End 2 9" "ctrl+Home 1 1" "ctrl+End 9 9" "Up 8 9" "Home 8 1"; do
                read -r key r c <<<"$move"
                xdotool key "$key"
                check "$key moves the focus to $r + $c, heard as its words ($(fact "$r" "$c"))" until_shown "$patience" focus_on "$r" "$c"
            done
            read_progress
            # STATE_SYSTEM_SELECTED (2) and STATE_SYSTEM_FOCUSED (4).
            focused_state() { [ $(($(grep '^place 8 1 ' "$readout" | cut -d'|' -f3) & 6)) -eq 6 ]; }
            check "MSAA: the focused cell 8 + 1 is focused and selected (reads: $(grep '^place 8 1 ' "$readout"))" focused_state
            # It is framed in the theme's text colour, just inside its lines; its neighbour is not.
            text_colour=$(sed -n 's/^text //p' "$build/theme-colours.txt")
            read -r fx fy _ fh <<<"$(grep '^place 8 1 ' "$readout" | cut -d'|' -f4)"
            framed() {
                [ "$("${checks[@]}" pixel "$screen" $((fx + 2)) $((fy + fh / 2)))" = "$text_colour" ] &&
                    [ "$("${checks[@]}" pixel "$screen" $((fx + 60 + 2)) $((fy + fh / 2)))" != "$text_colour" ]
            }
            check "the focused cell 8 + 1 is framed in the text colour $text_colour" until_shown "$patience" framed
            kill "$listener_pid" 2>/dev/null
            wait "$listener_pid" 2>/dev/null
        fi
        xdotool key Escape
        until_shown "$patience" no_progress_window || fail "Escape hides the Progress window ($theme, scale $scale)"
        exit_by_click
    done
done
set_colours "${light_colours[@]}" || fail "setting the prefix's colours back"
colours_changed=
set_dpi 96 || fail "setting the prefix back to 96 dots per inch"

finish
