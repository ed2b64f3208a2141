#!/usr/bin/env bash
# Builds the Debian package from the build in $1 (default build/) and checks it as Debian and a
# user would meet it: lintian --pedantic reports nothing; apt-get resolves every dependency from
# the archive; the metadata, the icons, the manual page, the changelog and the copyright file are
# in place; and the program starts and shows its window on a private X display. The program
# started is the one that apt-get installed where this runs as root in CI (and apt-get removes it
# again afterwards), else the one unpacked from the package into a scratch root.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
id=org.numora.Numora
work=$(mktemp -d)
xvfb_pid=
bus_pid=
app_pid=
installed=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    if [ -n "$installed" ]; then
        apt-get purge -y -q numora >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; echo "FAIL: apt-get purge numora" >&2; }
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/numora_*.deb)
version=$(dpkg-deb -f "$deb" Version)
echo "package: $(basename "$deb")"
[[ $(basename "$deb") == numora_${version}_amd64.deb ]] || fail "unexpected package name $(basename "$deb")"

# Debian's own checks, pedantic ones included: not one line may come out.
lintian_report=$(lintian --pedantic "$deb" 2>"$work/lintian.err") || { cat "$work/lintian.err"; fail "lintian did not run"; }
[ -z "$lintian_report" ] || fail "lintian --pedantic reports:"$'\n'"$lintian_report"
echo "lintian --pedantic: nothing reported"

depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "depends: $depends"
echo "recommends: $recommends"
for lib in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6 libsqlite3-0 qt6-qpa-plugins libcanberra0 fonts-liberation; do
    grep -q "\b$lib\b" <<<"$depends" || fail "package does not depend on $lib"
done
for pkg in libcanberra-pulse sound-theme-freedesktop qt6-wayland; do
    grep -q "\b$pkg\b" <<<"$recommends" || fail "package does not recommend $pkg"
done

# apt-get resolves the package's dependencies from the archive (a simulation needs no root).
apt-get install --simulate -q "$deb" >"$work/simulate.log" 2>&1 || { cat "$work/simulate.log"; fail "apt-get cannot install the package"; }
grep -q "^Inst numora " "$work/simulate.log" || { cat "$work/simulate.log"; fail "apt-get would not install numora"; }
echo "apt-get install --simulate: numora and $(($(grep -c "^Inst " "$work/simulate.log") - 1)) more packages to install"

root=$work/root
dpkg-deb -x "$deb" "$root"
share=$root/usr/share
[ -x "$root/usr/bin/numora" ] || fail "no /usr/bin/numora"
# The installed program reads no variable of its own: the test build's NUMORA_SEED is not in it.
! grep -q -a NUMORA_SEED "$root/usr/bin/numora" || fail "/usr/bin/numora holds NUMORA_SEED, which only the test build reads"
[ "$(ls "$root/usr/bin" | tr '\n' ' ')" = "numora numora-progress " ] ||
    fail "/usr/bin holds other than numora and numora-progress: $(ls "$root/usr/bin")"
[ -x "$root/usr/bin/numora-progress" ] || fail "no /usr/bin/numora-progress"
grep -q '^Exec=numora-progress$' "$share/applications/$id.desktop" || fail "the desktop entry offers no Progress action"
desktop-file-validate "$share/applications/$id.desktop" || fail "desktop entry"
report=$(appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" 2>&1) || fail "metainfo: $report"
if grep -qE '^(W|E):' <<<"$report"; then fail "metainfo: $report"; fi
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$share/metainfo/$id.metainfo.xml" || fail "metainfo names no licence"
[ -f "$share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
for size in 16 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/$id.png
    [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "icon $png is not ${size}x${size}"
done
doc=$share/doc/numora
zcat "$doc/changelog.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$changelog_version" = "$version" ] || fail "the changelog's newest entry is $changelog_version, the package $version"
grep -q '^License: GPL-3+' "$doc/copyright" || fail "the copyright file names no GPL-3+"
cmp -s <(sed -n '/^ *GNU GENERAL PUBLIC LICENSE/,$p' LICENSE) <(sed -n '/^ *GNU GENERAL PUBLIC LICENSE/,$p' /usr/share/common-licenses/GPL-3) ||
    fail "LICENSE is not the GPL version 3"
manual=$(MANWIDTH=80 man --warnings -l "$share/man/man1/numora.1.gz" 2>&1) || fail "man numora: $manual"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS 'EXIT STATUS'; do
    grep -q "^$section\$" <<<"$manual" || fail "the manual page has no $section section"
done

# Installed as a user would, where this may: by apt-get, as root, on a CI machine.
program=$root/usr/bin/numora
if [ "$(id -u)" -eq 0 ] && [ "${CI:-}" = true ] && ! dpkg-query -W numora >/dev/null 2>&1; then
    installed=yes
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$work/install.log" 2>&1 ||
        { cat "$work/install.log"; fail "apt-get install"; }
    program=/usr/bin/numora
    echo "apt-get install: numora $(dpkg-query -W -f='${Version} ${Status}' numora)"
fi

# The program starts and shows its window, on a private display and a private session bus.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 60 -u "$fd" display || fail "Xvfb did not start"
export DISPLAY=:$display
export XDG_RUNTIME_DIR=$work/runtime
unset WAYLAND_DISPLAY
mkdir -m 700 "$XDG_RUNTIME_DIR"
exec {bus_fd}<> <(:)
dbus-daemon --session --nofork --print-address="$bus_fd" >/dev/null 2>&1 &
bus_pid=$!
read -r -t 60 -u "$bus_fd" DBUS_SESSION_BUS_ADDRESS || fail "dbus-daemon did not start"
export DBUS_SESSION_BUS_ADDRESS
"$program" 2>"$work/stderr" &
app_pid=$!
timeout 120 xdotool search --sync --onlyvisible --name '^Numora$' >/dev/null || fail "$program showed no window"
kill -0 "$app_pid" || fail "$program ended"
[ ! -s "$work/stderr" ] || fail "$program printed: $(cat "$work/stderr")"
echo "$program started and showed its window"
