#!/bin/sh
# Installs the Debian 12 packages that are missing, for one of three uses:
#   scripts/install-deps.sh             building and running the tool (run.sh)
#   scripts/install-deps.sh --package   that, and making the packages (scripts/package.sh)
#   scripts/install-deps.sh --all       that, and the tests and benchmarks (test.sh, bench/run.sh)
# The tests need GoogleTest, Xvfb and fonts for the window tests, clang 14 for
# the fuzzers (llvm-14 for llvm-symbolizer, which names the source lines of
# their stack traces), mingw-w64 and wine for the Windows build (rsvg-convert and
# ImageMagick make its icon; xdotool and ImageMagick's import drive and
# photograph its windows; openbox and the X utilities frame and measure the
# Qt window as a desktop does), lintian and unzip for the packages, Debian's
# python3-jsonschema to check `list --json` against its schema, acl (setfacl,
# getfacl) to give the replacement tests ACL entries to keep, make for the
# CMake package's consumer project (built with Makefiles too), Debian's
# pre-commit (and git) to run the hook in .pre-commit-hooks.yaml, tmux to
# drive the terminal window (ncursesw, libncurses-dev, is built with the
# tool); the
# benchmarks need Google Benchmark and hyperfine.
set -eu

BUILD="cmake ninja-build g++ pkg-config
qt6-base-dev qt6-svg-dev libgl-dev
libcli11-dev nlohmann-json3-dev libdtl-dev libncurses-dev"
PACKAGE="dpkg-dev file mingw-w64 librsvg2-bin imagemagick nsis"
TEST="libgtest-dev libgmock-dev libbenchmark-dev
xvfb xauth fonts-wqy-microhei
clang-14 libclang-rt-14-dev llvm-14 hyperfine python3-jsonschema
googletest wine wine64 fonts-wine xdotool openbox x11-utils lintian unzip acl make git pre-commit tmux"

case "${1:-}" in
    "") PACKAGES=$BUILD ;;
    --package) PACKAGES="$BUILD $PACKAGE" ;;
    --all) PACKAGES="$BUILD $PACKAGE $TEST" ;;
    *)
        echo "usage: $0 [--package | --all]" >&2
        exit 2
        ;;
esac

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "install-deps: these Debian packages are missing:$missing" >&2
        echo "install-deps: run this script as root, or have them installed with: apt-get install --no-install-recommends$missing" >&2
        exit 1
    fi
    SUDO="sudo"
fi

echo "install-deps: installing:$missing (and what they depend on; apt lists it below)"
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: updating the package lists"
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
echo "install-deps: done"
