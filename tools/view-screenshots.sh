#!/bin/sh
# Pictures of the counter list and the properties dialog in a 240 x 320 screen at 16-bit colour,
# into docs/ (run through tools/wine-session.sh with a 240x320x16 Xvfb: make screenshots).
build=$1
wine=${WINELOADER:-/usr/lib/wine/wine64}
out=$(mktemp -d)
"$wine" explorer /desktop=Tallomat,240x320 "$build/bin/view_screenshots.exe" \
    "Z:$out/list.bmp" "Z:$out/dialog.bmp" || exit 1
convert "$out/list.bmp" docs/counter-list.png && convert "$out/dialog.bmp" docs/counter-edit.png
status=$?
rm -rf "$out"
exit $status
