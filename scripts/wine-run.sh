#!/bin/sh
# Runs a Windows program under wine for CTest (the cross build's
# CMAKE_CROSSCOMPILING_EMULATOR): wine-run.sh <prefix folder> <program> [args]
# The prefix lives in the build tree and is made on first use
# (scripts/wine-env.sh). A program that hangs is ended by CTest's timeout.
set -eu
. "$(dirname "$0")/wine-env.sh"
wine_prefix "$1"
shift
exec "$wine" "$@"
