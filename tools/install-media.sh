#!/bin/sh
# Puts the shipped skins, images and sounds where the device package puts them:
# "\Program Files\Tallomat\" on drive C of the prefix.
set -e
dest="$WINEPREFIX/drive_c/Program Files/Tallomat"
mkdir -p "$dest"
for d in Skins Images Sounds; do
    [ -d "device/resources/media/$d" ] || continue
    mkdir -p "$dest/$d"
    cp -r "device/resources/media/$d/." "$dest/$d/"
done
cp "device/resources/media/Tallomat Help.htm" "$dest/"
# The help viewer's stand-in goes where the handheld keeps "peghelp".
[ -z "${1:-}" ] || [ ! -f "$1/bin/peghelp.exe" ] || cp "$1/bin/peghelp.exe" "$WINEPREFIX/drive_c/windows/"
