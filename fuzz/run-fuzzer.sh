#!/bin/sh
# One fuzz target's run for CTest (label fuzz):
#   run-fuzzer.sh SECONDS STAMP FUZZER CORPUS SEEDS REGRESSIONS [libFuzzer options...]
# RAVEL_FUZZ_BUDGET=full (the default; what CI runs) fuzzes for SECONDS.
# RAVEL_FUZZ_BUDGET=quick (./test.sh outside CI) fuzzes for SECONDS too the
# first time; after a passing run it compares the program and its inputs
# (seeds, regressions, dictionary, options) with that run's: unchanged, it
# only replays corpus, seeds and regressions once; changed, it fuzzes for a
# few seconds. Each case says which it is. STAMP records the passing run.
set -eu
[ $# -ge 6 ] || { echo "usage: $0 SECONDS STAMP FUZZER CORPUS SEEDS REGRESSIONS [options...]" >&2; exit 2; }
seconds=$1 stamp=$2 fuzzer=$3 corpus=$4 seeds=$5 regressions=$6
shift 6
name=$(basename "$fuzzer")
quick_seconds=5
[ "$seconds" -lt "$quick_seconds" ] && quick_seconds=$seconds

# What the run depends on, as one checksum.
inputs=$(
    {
        sha256sum "$fuzzer"
        find "$seeds" "$regressions" -type f -print | LC_ALL=C sort | while IFS= read -r f; do sha256sum "$f"; done
        for option in "$@"; do
            echo "$option"
            case "$option" in
            -dict=*) sha256sum "${option#-dict=}" ;;
            esac
        done
        echo "$seconds"
    } | sha256sum | cut -d' ' -f1
)

budget=${RAVEL_FUZZ_BUDGET:-full}
case "$budget" in
full | quick) ;;
*) echo "$name: RAVEL_FUZZ_BUDGET=$budget: not full or quick" >&2; exit 2 ;;
esac
if [ "$budget" = quick ] && [ -f "$stamp" ]; then
    if [ "$(cat "$stamp")" = "$inputs" ]; then
        echo "$name: program and inputs as at its last passing run: replaying corpus, seeds and regressions once, no fuzzing (CI=true fuzzes for $seconds s)"
        "$fuzzer" -runs=0 "$@" "$corpus" "$seeds" "$regressions"
        exit 0
    fi
    echo "$name: program or inputs changed since its last passing run: fuzzing for $quick_seconds s (CI=true fuzzes for $seconds s)"
    seconds=$quick_seconds
else
    echo "$name: fuzzing for $seconds s"
fi
rm -f "$stamp"
"$fuzzer" -max_total_time="$seconds" "$@" "$corpus" "$seeds" "$regressions"
mkdir -p "$(dirname "$stamp")"
echo "$inputs" >"$stamp"
