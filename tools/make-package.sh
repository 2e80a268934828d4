#!/bin/sh
# Makes the sample package in BUILD/package from the built programs and the shipped media:
# Install.ini, the component .ini files, Microsoft Cabinet files made with gcab, Unsetup.exe
# and setup.exe. OUT (BUILD/package) is where it goes, PROGRAMS (BUILD/bin) the folder whose
# setup.exe and Unsetup.exe it takes: the release takes the 32-bit ones.
#   tools/make-package.sh BUILD [OUT PROGRAMS]
set -e
build=$(realpath "$1")
src=installer/package
media=device/resources/media
out=$(realpath -m "${2:-$build/package}")
programs=$(realpath "${3:-$build/bin}")
stage=$out-stage
command -v gcab >/dev/null || { echo "make-package.sh: gcab is missing (make deps)" >&2; exit 1; }

rm -rf "$out" "$stage"
mkdir -p "$out" "$stage/program/Skins" "$stage/media/Skins" "$stage/media/Images" \
    "$stage/media/Sounds"

# The program with its default skin; the other skins, pictures and sounds are the extras.
cp "$build/bin/Tallomat.exe" "$media/Tallomat Help.htm" "$stage/program/"
cp "$media"/Skins/water* "$stage/program/Skins/"
for f in "$media"/Skins/*; do
    case $(basename "$f") in water*) ;; *) cp "$f" "$stage/media/Skins/" ;; esac
done
cp "$media"/Images/* "$stage/media/Images/"
cp "$media"/Sounds/* "$stage/media/Sounds/"

# Paths inside a cabinet are relative to "\Program Files\Tallomat" on the handheld. Names may
# hold spaces ("Tallomat Help.htm"); every staged file must be in the cabinet.
cabinet() {
    (cd "$stage/$2" && find . -type f -printf '%P\0' | LC_ALL=C sort -z |
        xargs -0 gcab -c -z "$out/$1")
    staged=$(find "$stage/$2" -type f | wc -l)
    packed=$(gcab -l "$out/$1" | wc -l)
    if [ "$packed" -ne "$staged" ]; then
        echo "make-package.sh: $1 holds $packed of the $staged files in $stage/$2" >&2
        exit 1
    fi
}
cabinet Tallomat.arm.cab program
cabinet TallomatMedia.arm.cab media

bytes() { find "$stage/$1" -type f -printf '%s\n' | awk '{ n += $1 } END { print n }'; }
sed -e "s/@PROGRAM_BYTES@/$(bytes program)/" -e "s/@MEDIA_BYTES@/$(bytes media)/" \
    "$src/Install.ini" | sed 's/$/\r/' >"$out/Install.ini.new"
for f in Tallomat.ini TallomatMedia.ini ReadMe.txt; do sed 's/\r*$/\r/' "$src/$f" >"$out/$f"; done
cp "$programs/Unsetup.exe" "$programs/setup.exe" "$out/"
rm -rf "$stage"
# Install.ini last: the build takes it as the mark of a whole package.
mv "$out/Install.ini.new" "$out/Install.ini"
