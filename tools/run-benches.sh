#!/bin/sh
# Runs every benchmark program of the build, one after the other.
set -e
for b in "$1"/bin/bench_*.exe; do
    [ -e "$b" ] || continue
    echo "== $(basename "$b" .exe)"
    tools/wine-run.sh "$b"
done
