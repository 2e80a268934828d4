#!/bin/sh
# Runs setup.exe on the sample package (BUILD/package) in the Wine prefix of the session, where
# the stand-ins of ActiveSync's Application Manager and CEUTIL are installed and registered.
# With a display of the user's own, the user clicks through. Without one (Xvfb was started for
# this run), it goes through every page, saves a screenshot of each in BUILD/setup-shots, shows
# the stand-in's window, then runs each component's registered "UninstallString" and checks
# that the desktop is clean again.
#   tools/run-setup.sh BUILD
set -u
build=$(realpath "$1")
wine=${WINELOADER:-/usr/lib/wine/wine64}
drive_c=$WINEPREFIX/drive_c
activesync="$drive_c/Program Files/Microsoft ActiveSync"
mkdir -p "$activesync"
cp "$build/stand-ins/CEAppMgr.exe" "$activesync/"
cp "$build/stand-ins/CEUTIL.dll" "$drive_c/windows/system32/"
"$wine" reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\CEAppMgr.exe' /ve \
    /d 'C:\Program Files\Microsoft ActiveSync\CEAppMgr.exe' /f >/dev/null 2>&1

cd "$build/package" || exit 1
if [ -z "${TALLOMAT_OWN_XVFB:-}" ]; then
    exec "$wine" "$build/package/setup.exe"
fi

shots=$build/setup-shots
rm -rf "$shots" && mkdir -p "$shots"
pilot() { "$wine" "$build/stand-ins/setup_pilot.exe" "$@"; }
# A dialog found is shown; half a second lets it finish painting before the picture.
shoot() {
    pilot wait "$1" || { echo "run-setup: \"$1\" did not come" >&2; failed=1; return 1; }
    sleep 0.5
    import -window root -display "$DISPLAY" "$shots/$2.png"
}
failed=0
"$wine" "$build/package/setup.exe" &
setup=$!
for page in "Welcome to Setup:1-welcome" "Important Information:2-information" \
    "Software License Agreement:3-licence" "Choose Destination Directory:4-destination" \
    "Select Components:5-components" "Finish Setup:6-finish" \
    "Application Manager (stand-in):7-app-manager"; do
    shoot "${page%%:*}" "${page#*:}" && pilot press "${page%%:*}" 1
done
wait $setup

folder="$activesync/Tallomat"
echo "setup installed into C:\\Program Files\\Microsoft ActiveSync\\Tallomat:"
ls "$folder" | sed 's/^/  /'
for name in "Tallomat" "Tallomat Skins"; do
    echo "running the UninstallString of \"$name\":"
    pilot uninstall "$name"
    [ "$name" = Tallomat ] && shoot Uninstall 8-uninstall
    pilot press Uninstall 6 && pilot press Uninstall 1
done
for _ in $(seq 100); do [ -e "$folder" ] || break; sleep 0.1; done
if [ -e "$folder" ] || "$wine" reg query \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallomat' >/dev/null 2>&1; then
    echo "run-setup: the desktop is not clean after uninstalling" >&2
    failed=1
else
    echo "uninstalled: the folder and the Uninstall keys are gone"
fi
echo "screenshots of the pages are in $shots"
exit $failed
