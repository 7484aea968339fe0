#!/bin/sh
# Installs what is missing, builds, and runs every test through CTest: the
# plain build, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (GUI tests included, offscreen), the tests that
# run code on two threads under ThreadSanitizer (no GUI), the Windows build
# (mingw-w64) with its suites under wine, a short libFuzzer run of every
# fuzz target (clang 14, core library only), and the packages that
# scripts/package.sh makes (scripts/package-tests.sh).
#
# Each stage's output also goes to build-logs/<stage>.log; a stage that
# fails ends the run with one line naming the stage and that log.
# With CI=true (as CI runs it, on a fresh clone) every stage runs in full.
# Otherwise a fuzz target whose program and inputs are those of its last
# passing run only replays them, and one that changed fuzzes for a few
# seconds (fuzz/run-fuzzer.sh); a tree that never passed fuzzes in full.
set -eu
cd "$(dirname "$0")"
. scripts/utf8-locale.sh
start=$(date +%s)
logs=build-logs
mkdir -p "$logs"
current="starting" log=$logs/test.log tests_log=""
# Whatever stops the run, its last line says where and what to read: a
# fuzzer or a test runner's own output may end in anything.
failed() {
    rc=$1
    [ "$rc" -eq 0 ] && return 0
    line="== FAILED in stage \"$current\" (exit status $rc, after $(($(date +%s) - start)) s): its output is in $log"
    # The tests' own log, when this stage's test run wrote it.
    if [ -n "$tests_log" ] && [ -f "$tests_log" ] && [ -n "$(find "$tests_log" -newer "$log.start" 2>/dev/null)" ]; then
        line="$line, every test's full output in $tests_log"
    fi
    echo "$line" >>"$log"
    echo "$line" >&2
}
trap 'failed $?' EXIT

# stage NAME LOG TESTS-LOG FUNCTION: runs the function (under set -e) with
# its output to the terminal and to build-logs/LOG.log.
stage() {
    current=$1
    log=$logs/$2.log
    tests_log=$3
    stage_start=$(date +%s)
    touch "$log.start"
    echo "== $1 ($((stage_start - start)) s so far)" | tee "$log"
    # (The group is a process of its own: set +e there keeps the status for this shell.)
    { set +e; (set -e; "$4") 2>&1; echo "$?" >"$log.status"; } | tee -a "$log"
    rc=$(cat "$log.status")
    rm -f "$log.status"
    [ "$rc" -eq 0 ] || exit "$rc"
    rm -f "$log.start"
    echo "== $1: passed in $(($(date +%s) - stage_start)) s" | tee -a "$log"
}

stage_deps() {
    ./scripts/install-deps.sh --all
}

# Each tree is configured, built and tested with its CMake preset
# (CMakePresets.json), so that a tree configured otherwise is brought back to it.
stage_plain() {
    # Configured as the packages are, so that the last stage packages what was tested here.
    ./scripts/build.sh plain
    ctest --preset plain
}
stage_asan() {
    ./scripts/build.sh asan
    ctest --preset asan
}
stage_tsan() {
    ./scripts/build.sh tsan
    ctest --preset tsan
}
stage_windows() {
    ./scripts/build.sh windows
    ./scripts/wine-tests.sh windows
}
stage_fuzz() {
    ./scripts/build.sh fuzz
    if [ "${CI:-}" = true ]; then
        echo "== fuzz: CI=true: every target fuzzes for its full time"
        RAVEL_FUZZ_BUDGET=full ctest --preset fuzz
    else
        echo "== fuzz: not CI: a target unchanged since it last passed replays its inputs, a changed one fuzzes briefly (CI=true: full runs)"
        RAVEL_FUZZ_BUDGET=quick ctest --preset fuzz
    fi
}

stage_packages() {
    ./scripts/package.sh --presets plain windows
    # The Debian packages and the Windows ones are tested side by side (each
    # with a scratch folder and a virtual screen of its own); the Windows
    # part's output follows the Debian part's.
    ./scripts/package-tests.sh --windows >build-logs/packages-windows.log 2>&1 &
    windows=$!
    rc=0
    ./scripts/package-tests.sh --debian || rc=$?
    windows_rc=0
    wait "$windows" || windows_rc=$?
    cat build-logs/packages-windows.log
    for status in "$rc" "$windows_rc"; do
        if [ "$status" -eq 77 ]; then
            echo "== packages: tests skipped (a tool they need is missing; see above)"
        elif [ "$status" -ne 0 ]; then
            return "$status"
        fi
    done
}

stage "installing what is missing" deps "" stage_deps
stage "plain build and tests" plain build/Testing/Temporary/LastTest.log stage_plain
stage "sanitizer build and tests" asan build-asan/Testing/Temporary/LastTest.log stage_asan
stage "thread sanitizer build and tests" tsan build-tsan/Testing/Temporary/LastTest.log stage_tsan
stage "windows build and tests under wine" windows build-win/Testing/Temporary/LastTest.log stage_windows
stage "fuzz build and short fuzz runs" fuzz build-fuzz/Testing/Temporary/LastTest.log stage_fuzz
stage "packages: build and test" packages "" stage_packages

current="all passed"
echo "== all passed ($(($(date +%s) - start)) s)"
