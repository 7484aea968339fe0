#!/bin/sh
# The Qt window under a real X server with a window manager (openbox) at
# twice the scale on a 1280x800 screen, as a laptop shows it: the whole
# window, its frame and title bar included, lies within the screen, and the
# keys reach it (Alt+C, Close's key letter, closes the unchanged window).
#   tests/qt/window-manager-test.sh <ravel_tool> <example driver folder>
# Exits 77 (CTest: skipped) where Xvfb, openbox, xdotool or the X utilities
# are missing (scripts/install-deps.sh --all installs them).
set -eu
tool=$1
example=$2
for t in Xvfb openbox xdotool xprop xwininfo; do
    if ! command -v "$t" >/dev/null 2>&1; then
        echo "window-manager-test: skipped: $t is not installed (scripts/install-deps.sh --all installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
xvfb=""
wm=""
app=""
cleanup() {
    for p in $app $wm $xvfb; do
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() {
    echo "window-manager-test: FAILED: $*" >&2
    exit 1
}
# Waits up to $1 tenths of a second for the command after it to succeed.
within() {
    n=0
    limit=$1
    shift
    until "$@" >/dev/null 2>&1; do
        n=$((n + 1))
        [ $n -le "$limit" ] || return 1
        sleep 0.1
    done
}

display=70
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
    display=$((display + 1))
done
DISPLAY=":$display"
export DISPLAY
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
within 100 xdotool getdisplaygeometry || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
HOME=$work XDG_CONFIG_HOME=$work/config openbox >"$work/openbox.log" 2>&1 &
wm=$!
within 100 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "openbox did not start: $(cat "$work/openbox.log")"

cp -R "$example" "$work/lib"
: >"$work/ravel_tool.ini"
"$tool" --config "$work/ravel_tool.ini" set --folder "$work/lib" >"$work/set.out" 2>&1 ||
    fail "ravel_tool set failed: $(cat "$work/set.out")"

QT_SCALE_FACTOR=2 QT_QPA_PLATFORM=xcb HOME=$work XDG_RUNTIME_DIR=$work \
    "$tool" --config "$work/ravel_tool.ini" >"$work/window.out" 2>&1 &
app=$!
within 200 xdotool search --onlyvisible --name '^ravel_cfg v1.00$' ||
    fail "no window captioned \"ravel_cfg v1.00\" within 20 s: $(cat "$work/window.out")"
id=$(xdotool search --onlyvisible --name '^ravel_cfg v1.00$' | head -n 1)

# The frame as the window manager gives it, and where the window is.
inside() {
    extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ' ')
    [ -n "$extents" ] || return 1
    left=$(echo "$extents" | cut -d, -f1)
    right=$(echo "$extents" | cut -d, -f2)
    top=$(echo "$extents" | cut -d, -f3)
    bottom=$(echo "$extents" | cut -d, -f4)
    info=$(xwininfo -id "$id")
    x=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
    w=$(echo "$info" | sed -n 's/.*Width: *//p')
    h=$(echo "$info" | sed -n 's/.*Height: *//p')
    shown="the window ${w}x$h at $x,$y with a frame of $left,$right,$top,$bottom (left, right, top, bottom)"
    [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] && [ $((x + w + right)) -le 1280 ] &&
        [ $((y + h + bottom)) -le 800 ]
}
# Fitted once the window manager has framed it.
sleep 1
if ! within 50 inside; then
    inside || true
    fail "on a 1280x800 screen at scale 2, ${shown:-the window has no frame} leaves the screen"
fi
echo "window-manager-test: $shown lies within the 1280x800 screen"

xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
sleep 0.3
xdotool key alt+c
within 50 sh -c "! kill -0 $app" || fail "Alt+C did not close the unchanged window within 5 s"
wait "$app" || fail "the window ended with an error: $(cat "$work/window.out")"
app=""
echo "window-manager-test: passed"
