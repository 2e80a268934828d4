#!/bin/sh
# Runs setup.exe on the sample package (BUILD/package) in the Wine prefix of the session, where
# the stand-ins of ActiveSync's Application Manager and CEUTIL are installed and registered.
# With a display of the user's own, the user clicks through. Without one (Xvfb was started for
# this run), it goes through every page, saves a screenshot of each (and of the folder chooser)
# in BUILD/setup-shots, named as the README's pictures in docs/, shows the stand-in's window,
# checks that every component is registered, then runs each component's registered
# "UninstallString" and checks that the desktop is clean again.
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
for page in "Welcome to Setup:setup-welcome" "Important Information:setup-information" \
    "Software License Agreement:setup-licence" "Choose Destination Directory:setup-destination" \
    "Select Components:setup-components" "Finish Setup:setup-finish" \
    "Application Manager (stand-in):setup-app-manager"; do
    caption=${page%%:*}
    shoot "$caption" "${page#*:}" || continue
    # The folder chooser, opened with Browse and cancelled.
    if [ "$caption" = "Choose Destination Directory" ]; then
        pilot click "$caption" 1014 && shoot "Choose Directory" setup-chooser &&
            pilot press "Choose Directory" 2
    fi
    pilot press "$caption" 1
done
wait $setup

folder="$activesync/Tallomat"
echo "setup installed into C:\\Program Files\\Microsoft ActiveSync\\Tallomat:"
ls "$folder" | sed 's/^/  /'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
for name in "Tallomat" "Tallomat Skins"; do
    "$wine" reg query "$uninstall_key\\$name" >/dev/null 2>&1 ||
        { echo "run-setup: setup registered no \"$name\"" >&2; failed=1; }
done
for name in "Tallomat" "Tallomat Skins"; do
    echo "running the UninstallString of \"$name\":"
    pilot uninstall "$name"
    [ "$name" = Tallomat ] && shoot Uninstall setup-uninstall
    pilot press Uninstall 6 && pilot press Uninstall 1
done
for _ in $(seq 100); do [ -e "$folder" ] || break; sleep 0.1; done
if [ -e "$folder" ]; then
    echo "run-setup: $folder is still there after uninstalling" >&2
    failed=1
fi
for name in "Tallomat" "Tallomat Skins"; do
    if "$wine" reg query "$uninstall_key\\$name" >/dev/null 2>&1; then
        echo "run-setup: the Uninstall key of \"$name\" is still there" >&2
        failed=1
    fi
done
[ $failed = 0 ] && echo "uninstalled: the folder and both Uninstall keys are gone"
echo "screenshots of the pages are in $shots"
exit $failed
