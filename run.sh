#!/bin/sh
# Installs what is missing, builds, and runs ravel_tool. Arguments go to the tool.
set -eu
cd "$(dirname "$0")"
./scripts/install-deps.sh
# A folder of its own with the tests left out (preset run, build-run/): only the tool is built.
./scripts/build.sh run

if [ $# -gt 0 ]; then
    exec ./build-run/ravel_tool "$@"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "ravel_tool: the window needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set); running the terminal window (or, without a terminal, the command-line mode) on a scratch copy of the example library instead."
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/ravel_tool.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    cp ./build-run/ravel_tool "$scratch/"
    if [ -d ./examples/driver ]; then
        cp -R ./examples/driver "$scratch/driver"
    fi
    # A terminal: the terminal window on that copy.
    if [ -t 0 ] && [ -t 1 ]; then
        "$scratch/ravel_tool"
        exit $?
    fi
    if "$scratch/ravel_tool" --help | grep -q "^  generate"; then
        "$scratch/ravel_tool" list
        # What generating would change, then the generation itself.
        "$scratch/ravel_tool" generate --diff
        "$scratch/ravel_tool" generate
    else
        "$scratch/ravel_tool" --help
    fi
    exit 0
fi

exec ./build-run/ravel_tool
