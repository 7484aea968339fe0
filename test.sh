#!/bin/sh
# Installs what is missing, builds, and runs every test through CTest: the
# plain build, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (GUI tests included, offscreen), the tests that
# run code on two threads under ThreadSanitizer (no GUI), the Windows build
# (mingw-w64) with its suites under wine, a short libFuzzer run of every
# fuzz target (clang 14, core library only), and the packages that
# scripts/package.sh makes (scripts/package-tests.sh).
set -eu
cd "$(dirname "$0")"
. scripts/utf8-locale.sh
start=$(date +%s)
current="installing what is missing"
stage() {
    current=$1
    echo "== $1 ($(($(date +%s) - start)) s so far)"
}
# Whatever stops the run, its last line says where: a fuzzer or a test
# runner's own output may end in anything.
trap 'rc=$?; [ "$rc" -eq 0 ] || echo "== FAILED in stage \"$current\" (exit status $rc, after $(($(date +%s) - start)) s)" >&2' EXIT

./scripts/install-deps.sh --all

# Each tree is configured, built and tested with its CMake preset
# (CMakePresets.json), so that a tree configured otherwise is brought back to it.
stage "plain build and tests"
# Configured as the packages are, so that the last stage packages what was tested here.
./scripts/build.sh plain
ctest --preset plain

stage "sanitizer build and tests"
./scripts/build.sh asan
ctest --preset asan

stage "thread sanitizer build and tests"
./scripts/build.sh tsan
ctest --preset tsan

stage "windows build and tests under wine"
./scripts/build.sh windows
./scripts/wine-tests.sh windows

stage "fuzz build and short fuzz runs"
./scripts/build.sh fuzz
ctest --preset fuzz

stage "packages: build and test"
./scripts/package.sh --presets plain windows
rc=0
./scripts/package-tests.sh || rc=$?
if [ "$rc" -eq 77 ]; then
    echo "== packages: tests skipped (a tool they need is missing; see above)"
elif [ "$rc" -ne 0 ]; then
    exit "$rc"
fi

stage "all passed"
