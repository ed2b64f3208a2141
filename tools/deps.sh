#!/usr/bin/env bash
# Installs the Debian packages that a step of Numora's build needs and that are missing.
# Usage: tools/deps.sh run|test
# Root installs with apt-get, others through sudo; where neither works the exact command is
# printed and the script fails.
set -euo pipefail

run_packages=(cmake g++ make pkg-config qt6-base-dev qt6-base-private-dev libgl-dev libcanberra-dev libsqlite3-dev libxcb1-dev libdbus-1-dev fonts-liberation librsvg2-bin libcanberra-pulse sound-theme-freedesktop)
test_packages=(libgtest-dev libgmock-dev sqlite3 xvfb xauth xdotool x11-utils xclip imagemagick dbus pulseaudio
    at-spi2-core python3-pyatspi clang-14 libclang-rt-14-dev valgrind
    desktop-file-utils appstream dpkg-dev file librsvg2-bin lintian weston qt6-wayland libwayland-dev
    g++-mingw-w64-x86-64 wine wine64 icoutils python3-pefile
    orca speech-dispatcher speech-dispatcher-audio-plugins libao4
    emscripten nodejs chromium firefox-esr python3-websocket)

# npm, which installs the browser tests' axe-core from the npm registry, comes with some builds of
# nodejs (NodeSource's) and is a package of its own in Debian's.
command -v npm >/dev/null || test_packages+=(npm)

case "${1:-run}" in
run) wanted=("${run_packages[@]}") ;;
test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
*) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo=(sudo)
elif command -v sudo >/dev/null && [ -t 0 ]; then
    sudo=(sudo)
else
    echo "Cannot install packages as this user. Run:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# wine's 32-bit half wants the i386 architecture; without it wine64 alone serves Numora.exe.
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q "${missing[@]}"
