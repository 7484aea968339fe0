#!/bin/sh
# Runs a Windows program under wine for CTest (the cross build's
# CMAKE_CROSSCOMPILING_EMULATOR): wine-run.sh <prefix folder> <program> [args]
# The prefix lives in the build tree and is made on first use (once, also
# when two tests start together); wine's own messages are off. A program
# that hangs is ended by CTest's timeout.
set -eu
. "$(dirname "$0")/utf8-locale.sh"
prefix=$1
shift
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# No Mono or Gecko installer prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    flock "$prefix/.init-lock" sh -c '
        [ -f "$WINEPREFIX/system.reg" ] && exit 0
        timeout 180 "$1" wineboot --init >/dev/null 2>&1 || { echo "wine-run.sh: wineboot failed in $WINEPREFIX" >&2; exit 1; }
        # wineboot returns before the registry is written out.
        timeout 60 "$(dirname "$1")/wineserver" -w || true' sh "$wine"
fi
exec "$wine" "$@"
