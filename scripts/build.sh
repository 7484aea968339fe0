#!/bin/sh
# Configures and builds a tree with its CMake preset (CMakePresets.json;
# `cmake --list-presets` lists them):
#   scripts/build.sh [PRESET] [cmake arguments for the configure...]
# The preset is plain (build/) unless given; the tree's folder names its
# preset too (build -> plain, build-win -> windows, build-<name> -> <name>).
# The configure runs every time, so a tree configured with other options
# is brought back to its preset's, never silently reused.
set -eu
cd "$(dirname "$0")/.."
preset=${1:-plain}
[ $# -gt 0 ] && shift
case "$preset" in
build) preset=plain ;;
build-win) preset=windows ;;
build-*) preset=${preset#build-} ;;
esac
cmake --preset "$preset" "$@" >/dev/null
cmake --build --preset "$preset"
