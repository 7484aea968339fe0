#!/bin/sh
# Runs the test suites of a Windows build tree under wine:
#   scripts/wine-tests.sh <build-win folder> [ctest arguments]
# One wineserver serves the whole run (the suites start many processes) and
# is stopped afterwards, also when a test fails. Each suite has a timeout of
# its own (tests/CMakeLists.txt), so a hung wine fails the run instead of
# stalling it.
set -eu
cd "$(dirname "$0")/.."
. scripts/utf8-locale.sh
dir=${1:-build-win}
[ $# -gt 0 ] && shift
export WINEPREFIX="$PWD/$dir/wineprefix"
export WINEDEBUG=-all
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

# The prefix first (made once); then, instead of that run's server (or one
# left by an earlier run), one that stays until -k, and wine's own background services started
# now, away from CTest: started by the first test, they would hold on to its
# output pipe, and CTest would wait for them until the timeout.
./scripts/wine-run.sh "$WINEPREFIX" cmd /c exit 0 </dev/null >/dev/null 2>&1
"$wineserver" -k 2>/dev/null || true
"$wineserver" -p
./scripts/wine-run.sh "$WINEPREFIX" cmd /c exit 0 </dev/null >/dev/null 2>&1
trap '"$wineserver" -k 2>/dev/null || true' EXIT INT TERM
# A suite that fails is run once more: under load, wine has been seen to end
# a program at start-up with no output at all; a real failure fails twice.
timeout 1500 ctest --test-dir "$dir" --output-on-failure -j2 --repeat until-pass:2 "$@"
