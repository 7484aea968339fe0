#!/bin/sh
# Installs the Debian 12 packages the build, the tests (the Windows cross
# build and wine included; rsvg-convert and ImageMagick make its icon, and
# xdotool and ImageMagick's import drive and photograph its windows) and the
# benchmarks need,
# and only those that are missing. Shared by run.sh and test.sh.
set -eu

PACKAGES="cmake ninja-build g++ pkg-config
qt6-base-dev qt6-svg-dev libgl-dev
libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev libdtl-dev libbenchmark-dev
xvfb xauth fonts-wqy-microhei
clang-14 libclang-rt-14-dev hyperfine
mingw-w64 googletest wine wine64 fonts-wine
librsvg2-bin imagemagick xdotool"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

echo "install-deps: installing:$missing"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
