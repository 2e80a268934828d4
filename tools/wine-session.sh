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
    # Xvfb picks a free display itself and reports it, so sessions started together never clash.
    fifo=$(mktemp -u); mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    read -r n <"$fifo"; rm -f "$fifo"
    if [ -z "$n" ]; then echo "wine-session.sh: Xvfb did not start" >&2; exit 1; fi
    export DISPLAY=:$n TALLOMAT_OWN_XVFB=1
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
# Heap checking for test runs: memory used after it was freed faults, and a fault ends the process.
if [ -n "${TALLOMAT_HEAP_CHECK:-}" ]; then
    "$WINELOADER" reg add 'HKLM\System\CurrentControlSet\Control\Session Manager' /v GlobalFlag \
        /t REG_DWORD /d 0x30 /f >/dev/null 2>&1
    "$WINELOADER" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
        /d "" /f >/dev/null 2>&1
fi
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
