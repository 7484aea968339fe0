#!/bin/sh
# Runs the test suites of a Windows build tree under wine:
#   scripts/wine-tests.sh [test preset] [ctest arguments]    (preset: windows, build-win/)
# One wineserver serves the whole run (the suites start many processes) and
# is stopped afterwards, also when a test fails. Each suite has a timeout of
# its own (tests/CMakeLists.txt), so a hung wine fails the run instead of
# stalling it. The preset runs a failing suite once more: under load, wine
# has been seen to end a program at start-up with no output at all; a real
# failure fails twice.
set -eu
cd "$(dirname "$0")/.."
. scripts/wine-env.sh
preset=${1:-windows}
[ $# -gt 0 ] && shift
# (build-win, the preset's folder, names it too.)
case "$preset" in
windows | build-win) preset=windows dir=build-win ;;
*) echo "wine-tests: $preset: not the Windows test preset (windows)" >&2; exit 2 ;;
esac

# The prefix first (made once); then, instead of that run's server (or one
# left by an earlier run), one that stays until -k, and wine's own background services started
# now, away from CTest: started by the first test, they would hold on to its
# output pipe, and CTest would wait for them until the timeout.
wine_prefix "$PWD/$dir/wineprefix"
wine_timed 60 cmd /c exit 0 </dev/null >/dev/null 2>&1
"$wineserver" -k 2>/dev/null || true
# (Its output not on the caller's: a pipe it held would outlive this script.)
"$wineserver" -p </dev/null >/dev/null 2>&1
wine_timed 60 cmd /c exit 0 </dev/null >/dev/null 2>&1
trap '"$wineserver" -k 2>/dev/null || true' EXIT INT TERM
timeout 1500 ctest --preset "$preset" "$@"
