#!/usr/bin/env bash
# Builds the Debian package from the build in $1 (default build/), checks its metadata, its
# dependencies and its files, unpacks it into a scratch root and starts the installed program
# there on a private X display.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
id=org.numora.Numora
work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/numora_*.deb)
echo "package: $(basename "$deb")"
[[ $(basename "$deb") == numora_1.0.0_amd64.deb ]] || fail "unexpected package name $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for lib in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins libcanberra0 fonts-liberation; do
    grep -q "\b$lib\b" <<<"$depends" || fail "package does not depend on $lib"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
share=$root/usr/share
[ -x "$root/usr/bin/numora" ] || fail "no /usr/bin/numora"
desktop-file-validate "$share/applications/$id.desktop" || fail "desktop entry"
report=$(appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" 2>&1) || fail "metainfo: $report"
if grep -qE '^(W|E):' <<<"$report"; then fail "metainfo: $report"; fi
[ -f "$share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
for size in 16 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/$id.png
    [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "icon $png is not ${size}x${size}"
done

# The installed program starts and shows its window.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 10 -u "$fd" display || fail "Xvfb did not start"
export DISPLAY=:$display
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$root/usr/bin/numora" 2>"$work/stderr" &
app_pid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Numora$' >/dev/null || fail "the installed program showed no window"
kill -0 "$app_pid" || fail "the installed program ended"
[ ! -s "$work/stderr" ] || fail "the installed program printed: $(cat "$work/stderr")"
echo "the installed program started"
