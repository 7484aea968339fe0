#!/bin/sh
# The README's pictures of the two windows, taken by the window tests on a
# virtual screen:
#   scripts/screenshots.sh                      both, from build/ and build-win/, into docs/
#   scripts/screenshots.sh --qt TREE OUT        the Qt window (Linux) of a build tree
#   scripts/screenshots.sh --win32 TREE OUT     the native window (Windows) of a mingw-w64 tree
# --qt runs the Qt screenshot test (offscreen) and takes its main window;
# --win32 takes the main window that scripts/wine-window-test.sh photographed
# under wine, running that test first when the tree has no picture newer
# than its ravel_tool.exe. The window tests call this script too, so it
# keeps working. Exits 1 when a picture cannot be made.
set -eu
cd "$(dirname "$0")/.."
. scripts/utf8-locale.sh

fail() {
    echo "screenshots: $*" >&2
    exit 1
}

# The picture must be a PNG file of a plausible size.
check_png() { # file
    [ -s "$1" ] || fail "$1: not made"
    [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$1: not a PNG file"
}

qt() { # tree out
    tree=$(cd "$1" && pwd)
    [ -x "$tree/tests/qt_tests" ] || fail "$tree/tests/qt_tests: not built (a tree with the window and its tests)"
    QT_QPA_PLATFORM=offscreen "$tree/tests/qt_tests" --gtest_filter='ScreenshotTest.*' >"$tree/screenshots.log" 2>&1 ||
        fail "the Qt screenshot test failed: see $tree/screenshots.log"
    check_png "$tree/screenshots/main-first-run.png"
    mkdir -p "$2"
    cp "$tree/screenshots/main-first-run.png" "$2/window-linux.png"
    echo "screenshots: $2/window-linux.png"
}

win32() { # tree out
    tree=$(cd "$1" && pwd)
    [ -f "$tree/ravel_tool.exe" ] || fail "$tree/ravel_tool.exe: not built"
    picture=$tree/screenshots/main-window.png
    if [ ! -f "$picture" ] || [ "$tree/ravel_tool.exe" -nt "$picture" ]; then
        ./scripts/wine-window-test.sh "$tree" >"$tree/screenshots.log" 2>&1 ||
            fail "the wine window test failed: see $tree/screenshots.log"
    fi
    check_png "$picture"
    mkdir -p "$2"
    cp "$picture" "$2/window-windows.png"
    echo "screenshots: $2/window-windows.png"
}

case "${1:-}" in
--qt) [ $# -eq 3 ] || fail "usage: $0 --qt TREE OUT"; qt "$2" "$3" ;;
--win32) [ $# -eq 3 ] || fail "usage: $0 --win32 TREE OUT"; win32 "$2" "$3" ;;
"")
    qt build docs
    win32 build-win docs
    ;;
*) fail "usage: $0 [--qt TREE OUT | --win32 TREE OUT]" ;;
esac
