#!/bin/sh
# Starts Tallomat in a 240 x 320 virtual screen. Without a display of the user's own (Xvfb was
# started for this run), it saves a screenshot a second after the start and ends the program.
build=$1
tools/install-media.sh "$build" || exit 1
wine=${WINELOADER:-/usr/lib/wine/wine64}
program=$(realpath "$build")/bin/Tallomat.exe
shot=$(realpath "$build")/screenshot.png
# Started from drive C, so that the root-relative "\Program Files\Tallomat\" is the one there.
cd "$WINEPREFIX/drive_c" || exit 1
if [ -z "${TALLOMAT_OWN_XVFB:-}" ]; then
    exec "$wine" explorer /desktop=Tallomat,240x320 "$program"
fi
"$wine" explorer /desktop=Tallomat,240x320 "$program" &
pid=$!
for _ in $(seq 200); do
    xdotool search --name '^Tallomat$' >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 1
import -window root -display "$DISPLAY" "$shot"
echo "Tallomat ran on a virtual screen; its screenshot is $shot"
"${WINESERVER:-/usr/lib/wine/wineserver}" -k
wait $pid 2>/dev/null
exit 0
