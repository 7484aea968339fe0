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
    echo "ravel_tool: the window needs a display (neither DISPLAY nor WAYLAND_DISPLAY is set); running the terminal window (or, without a terminal, the command-line mode) on the example library beside it (build-run/driver) instead."
    # A terminal: the terminal window.
    if [ -t 0 ] && [ -t 1 ]; then
        exec ./build-run/ravel_tool
    fi
    ./build-run/ravel_tool list
    # Generated only when the selection would change it.
    if ./build-run/ravel_tool generate --check >/dev/null 2>&1; then
        echo "ravel_tool: build-run/driver is up to date with this selection: nothing to generate."
    else
        # What generating changes, then the generation itself.
        ./build-run/ravel_tool generate --diff
        ./build-run/ravel_tool generate
    fi
    exit 0
fi

exec ./build-run/ravel_tool
