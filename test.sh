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
stage() { echo "== $1 ($(($(date +%s) - start)) s so far)"; }

./scripts/install-deps.sh --all

stage "plain build and tests"
# Configured as the packages are, so that the last stage packages what was tested here.
./scripts/configure-package-tree.sh linux build
./scripts/build.sh build
ctest --test-dir build --output-on-failure -j2

stage "sanitizer build and tests"
./scripts/build.sh build-asan -DRAVEL_SANITIZE=ON
ctest --test-dir build-asan --output-on-failure -j2

stage "thread sanitizer build and tests"
if [ ! -f build-tsan/build.ninja ]; then
    cmake -S . -B build-tsan -G Ninja -DRAVEL_TSAN=ON -DRAVEL_BUILD_GUI=OFF >/dev/null
fi
cmake --build build-tsan -j2 --target platform_tests generator_tests fault_tests ravel_tool
ctest --test-dir build-tsan -L tsan --output-on-failure -j2

stage "windows build and tests under wine"
./scripts/configure-package-tree.sh windows build-win
./scripts/build.sh build-win
./scripts/wine-tests.sh build-win

stage "fuzz build and short fuzz runs"
if [ ! -f build-fuzz/build.ninja ]; then
    CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja \
        -DRAVEL_BUILD_FUZZ=ON -DRAVEL_BUILD_GUI=OFF -DRAVEL_BUILD_TESTS=OFF >/dev/null
fi
cmake --build build-fuzz --target ravel_fuzzers
ctest --test-dir build-fuzz -L fuzz --output-on-failure -j2

stage "packages: build and test"
./scripts/package.sh --trees build build-win
rc=0
./scripts/package-tests.sh || rc=$?
if [ "$rc" -eq 77 ]; then
    echo "== packages: tests skipped (a tool they need is missing; see above)"
elif [ "$rc" -ne 0 ]; then
    exit "$rc"
fi

stage "all passed"
