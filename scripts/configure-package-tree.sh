#!/bin/sh
# Configures (once) a build tree with the settings the packages are built
# with: a Release build, and for Linux the /usr prefix and Debian's hardening
# flags (bind-now included); for Windows the mingw-w64 toolchain.
#   scripts/configure-package-tree.sh linux|windows DIR [cmake arguments...]
# package.sh configures its own trees with the tests off; test.sh configures
# its test trees this way, so that the programs it tests are the ones it
# packages.
set -eu
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { echo "usage: $0 linux|windows DIR [cmake arguments...]" >&2; exit 2; }
system=$1
dir=$2
shift 2
[ -f "$dir/build.ninja" ] && exit 0
case "$system" in
linux)
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr "$@" >/dev/null
    ;;
windows)
    cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    ;;
*)
    echo "$0: the system is linux or windows, not \"$system\"" >&2
    exit 2
    ;;
esac
