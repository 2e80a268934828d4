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
