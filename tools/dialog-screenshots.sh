#!/bin/sh
# Pictures of the About box, the hardware buttons dialog, the skin chooser, the panel before and
# after a skin change (to Ember, then to Paper) and a counter's history, in a 240 x 320 screen at
# 16-bit colour, into docs/ (run through tools/wine-session.sh with a 240x320x16 Xvfb).
build=$1
wine=${WINELOADER:-/usr/lib/wine/wine64}
out=$(mktemp -d)
"$wine" explorer /desktop=Tallomat,240x320 "$build/bin/dialog_screenshots.exe" \
    "Z:$out/panel.bmp" "Z:$out/about.bmp" "Z:$out/buttons.bmp" "Z:$out/skins.bmp" \
    "Z:$out/panel-ember.bmp" "Z:$out/panel-paper.bmp" "Z:$out/history.bmp" || exit 1
status=0
for pair in panel:panel-water about:about-box buttons:hardware-buttons skins:skin-chooser \
    panel-ember:panel-ember panel-paper:panel-paper history:counter-history; do
    convert "$out/${pair%%:*}.bmp" "docs/${pair#*:}.png" || status=1
done
rm -rf "$out"
exit $status
