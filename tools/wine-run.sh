#!/bin/sh
# Runs one Windows program under Wine; the environment comes from tools/wine-session.sh.
if [ -z "${WINEPREFIX:-}" ]; then
    echo "wine-run.sh: run through tools/wine-session.sh (make test)" >&2
    exit 2
fi
exec "${WINELOADER:-/usr/lib/wine/wine64}" "$@"
