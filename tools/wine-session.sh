#!/bin/bash
# Runs a command with Wine ready: a prefix of the project's own, an X display, a persistent
# wineserver. Starts Xvfb when there is no display and stops whatever it started.
#   tools/wine-session.sh PREFIX_DIR SCREEN -- command...
# SCREEN is the Xvfb screen (e.g. 1024x768x24), used only when Xvfb is started.
set -u
prefix=$(realpath -m "$1"); screen=$2; shift 3
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winealsa.drv=" WINEARCH=win64
export WINELOADER=/usr/lib/wine/wine64 WINESERVER=/usr/lib/wine/wineserver

xvfb_pid=""
if [ -z "${DISPLAY:-}" ] || [ -n "${TALLOMAT_XVFB:-}" ]; then
    n=90
    while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
    Xvfb :$n -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=:$n TALLOMAT_OWN_XVFB=1
    for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.05; done
fi

cleanup() {
    "$WINESERVER" -k >/dev/null 2>&1
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
trap "exit 143" TERM INT HUP

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "-- making the Wine prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$WINELOADER" wineboot --init >/dev/null 2>&1
    "$WINESERVER" -w
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    "$WINELOADER" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
    # Metric-compatible stand-ins for the Windows fonts that Wine does not bring.
    for pair in "Times New Roman=Liberation Serif" "Arial=Liberation Sans" "Courier New=Liberation Mono"; do
        "$WINELOADER" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${pair%%=*}" \
            /d "${pair#*=}" /f >/dev/null 2>&1
    done
    "$WINESERVER" -w
fi
"$WINESERVER" -p
# Without a window manager (our own Xvfb) Wine would wait for one on every window it shows.
if [ -n "$xvfb_pid" ]; then
    "$WINELOADER" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
else
    "$WINELOADER" reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null 2>&1
fi
# Start Wine's services and desktop now, detached from our output: started later by a test
# program, they would inherit its pipes and keep CTest waiting for them.
"$WINELOADER" wineboot </dev/null >/dev/null 2>&1
"$@"
