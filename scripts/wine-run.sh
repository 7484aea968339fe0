#!/bin/sh
# Runs a Windows program under wine for CTest (the cross build's
# CMAKE_CROSSCOMPILING_EMULATOR): wine-run.sh <prefix folder> <program> [args]
# The prefix lives in the build tree and is made on first use; wine's own
# messages are off. A program that hangs is ended by CTest's timeout.
set -eu
prefix=$1
shift
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    "$wine" wineboot --init >/dev/null 2>&1 || true
fi
exec "$wine" "$@"
