#!/bin/sh
# Configures a tree with the settings the packages are built with, now the
# CMake presets' (CMakePresets.json): kept for the commands that name a
# system and a folder.
#   scripts/configure-package-tree.sh linux|windows DIR [cmake arguments...]
# linux: build (preset plain) or build-pkg (pkg); windows: build-win
# (windows) or build-pkg-win (pkg-win).
set -eu
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { echo "usage: $0 linux|windows DIR [cmake arguments...]" >&2; exit 2; }
case "$1 ${2%/}" in
"linux build") preset=plain ;;
"linux build-pkg") preset=pkg ;;
"windows build-win") preset=windows ;;
"windows build-pkg-win") preset=pkg-win ;;
*)
    echo "$0: no preset for $1 in $2 (cmake --list-presets lists the trees)" >&2
    exit 2
    ;;
esac
shift 2
cmake --preset "$preset" "$@" >/dev/null
