#!/bin/sh
# Pictures of the program as a first start shows it (the panel, then the Options menu open), of
# the counter list and of the properties dialog, in a 240 x 320 screen at 16-bit colour, into
# docs/ (run through tools/wine-session.sh with a 240x320x16 Xvfb: make screenshots).
build=$1
wine=${WINELOADER:-/usr/lib/wine/wine64}
out=$(mktemp -d)
status=0

# Waits up to ten seconds for a window named $1 to show.
wait_for() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "view-screenshots.sh: no window \"$1\"" >&2
    return 1
}

# The program itself, started as `make run` starts it, in this session's fresh prefix.
tools/install-media.sh "$build" || exit 1
program=$(realpath "$build")/bin/Tallomat.exe
(cd "$WINEPREFIX/drive_c" && exec "$wine" explorer /desktop=Tallomat,240x320 "$program") &
pid=$!
if wait_for '^Tallomat$'; then
    sleep 1  # the first paint of the panes
    import -window root -display "$DISPLAY" docs/operate-panel.png || status=1
    # "Options", the menu bar's second button.
    xdotool mousemove 65 307 click 1
    sleep 1
    import -window root -display "$DISPLAY" docs/menu-bar.png || status=1
    xdotool key Escape
else
    status=1
fi
"${WINESERVER:-/usr/lib/wine/wineserver}" -k
wait $pid 2>/dev/null

"$wine" explorer /desktop=Tallomat,240x320 "$build/bin/view_screenshots.exe" \
    "Z:$out/list.bmp" "Z:$out/dialog.bmp" || exit 1
convert "$out/list.bmp" docs/counter-list.png && convert "$out/dialog.bmp" docs/counter-edit.png ||
    status=1
rm -rf "$out"
exit $status
