#!/bin/sh
# Installs the build and run tools when any is missing; quick when all are there.
set -e
need=""
have() { command -v "$1" >/dev/null 2>&1; }
have x86_64-w64-mingw32-g++-posix || need="$need g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev"
# The release's 32-bit setup.exe and Unsetup.exe, and its download.
have i686-w64-mingw32-g++-posix || need="$need g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev"
have zip || need="$need zip"
[ -x /usr/lib/wine/wine64 ] || need="$need wine64"
have wine || need="$need wine"
have Xvfb || need="$need xvfb"
have cmake || need="$need cmake"
have import || need="$need imagemagick"
have xdotool || need="$need xdotool"
have gcab || need="$need gcab"
[ -f /usr/src/googletest/CMakeLists.txt ] || need="$need googletest"
[ -d /usr/share/wine/fonts ] || need="$need fonts-wine"
[ -d /usr/share/fonts/truetype/liberation ] || need="$need fonts-liberation"
[ -z "$need" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages:$need (run as root to install them)" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends $need
