#!/bin/sh
# The Windows build's real dialogs under wine, on a virtual screen:
#   scripts/wine-window-test.sh [build-win folder]
# Runs the dialog suite (tests/win32_tests.exe) at 144, 192 and 96 DPI on a
# 1366x768 screen, then shows each dialog
# with tests/show_dialogs.exe, finds it by its caption, takes a picture into
# <build>/screenshots/, presses keys, and checks that the information dialog
# closes itself after about a second; then runs ravel_tool.exe's main window
# on a scratch library (about box from F1 and the system menu, close
# prompt, generating with the diff under the confirmation's expander, mouse
# clicks on the IP list, Browse, and at 144 and 192 DPI within the screen), and last,
# ravel_tool.com without a command starts ravel_tool.exe. Every wait has a
# limit, so a hung wine fails the run.
# Exits 77 (CTest: skipped) when Xvfb, xdotool, ImageMagick's import or wine
# is missing.
set -eu
cd "$(dirname "$0")/.."
. scripts/wine-env.sh
source_dir=$PWD
build=$(cd "${1:-build-win}" && pwd)

for tool in Xvfb xdotool import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "wine-window-test: skipped: $tool is not installed (scripts/install-deps.sh installs it)"
        exit 77
    fi
done
wine_missing wine-window-test && exit 77

fail() {
    printf 'wine-window-test: FAILED: %s\n' "$*" >&2
    # What the screen showed then, for a look afterwards.
    [ -n "${DISPLAY:-}" ] && [ -d "${shots:-}" ] && import -window root "$shots/failure.png" 2>/dev/null &&
        echo "wine-window-test: the screen at the failure: $shots/failure.png" >&2
    exit 1
}
ms() { date +%s%3N; }

# A prefix of its own: its settings (wine draws the window frames itself, as
# there is no window manager; a Chinese font) stay out of the suites' prefix.
WINEPREFIX="$build/wineprefix-window"
export WINEPREFIX
shots="$build/screenshots"
mkdir -p "$shots"
work=$(mktemp -d)

cleanup() {
    wine_server_stop
    wine_xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
# A laptop's screen: at 192 DPI the main window's template is taller than it.
wine_xvfb 90 1366x768x24 "$work/xvfb.log" || fail "no virtual screen"

if [ ! -f "$WINEPREFIX/.window-test-ready" ]; then
    echo "wine-window-test: making the wine prefix $WINEPREFIX"
    wine_prefix "$WINEPREFIX" || fail "wine cannot make its prefix in $WINEPREFIX"
    wine_timed 60 cmd /c exit 0 </dev/null >/dev/null 2>&1 || fail "wine cannot start a program in $WINEPREFIX"
    # A Chinese font where Windows keeps its fonts, whatever fontconfig
    # offers; and wine's own Marlett (the caption buttons' glyphs), which
    # this wine does not find where its package puts it.
    for font in /usr/share/fonts/truetype/wqy/wqy-microhei.ttc /usr/share/wine/fonts/marlett.ttf; do
        [ -f "$font" ] && cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
    done
    # Window frames drawn by wine (there is no window manager); captions in
    # Chinese: wine links the caption font's missing glyphs to SimSun, here
    # the Chinese font.
    cat >"$work/window-test.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"SimSun"="WenQuanYi Micro Hei"
REG
    wine_timed 60 regedit /S "Z:$work/window-test.reg" \
        >/dev/null 2>&1 || fail "wine regedit timed out or failed"
    wine_server_wait
    touch "$WINEPREFIX/.window-test-ready"
fi

# Waits up to $2 tenths of a second for a window whose title matches $1;
# prints its id.
wait_window() {
    n=0
    while [ $n -lt "$2" ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        n=$((n + 1))
        sleep 0.1
    done
    return 1
}
# Waits up to $2 tenths of a second for window $1 to go.
wait_gone() {
    n=0
    while [ $n -lt "$2" ]; do
        xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
        xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1" || return 0
        n=$((n + 1))
        sleep 0.1
    done
    return 1
}
shoot() {
    sleep 0.3  # the first paint
    # Wine draws the frame itself here, so the window's picture has its caption.
    import -window "$1" "$shots/$2.png" || fail "import could not take a picture of window $1"
    echo "wine-window-test: screenshot $shots/$2.png"
}
press() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    xdotool key "$2"
}
run_wine() {
    wine_timed 60 "$@"
}

started=$(ms)

# The screen's DPI for the programs started after this: wine takes it from
# the registry when a program starts.
set_dpi() {
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%08x\n' "$1" >"$work/dpi.reg"
    wine_timed 60 regedit /S "Z:$work/dpi.reg" >/dev/null 2>&1 || fail "wine regedit could not set $1 DPI"
}

# 1. The suite of the dialogs' layout and behaviour, at 100, 150 and 200 %.
for dpi in 144 192 96; do
    set_dpi $dpi
    echo "wine-window-test: the dialog suite at $dpi DPI"
    wine_timed 90 "$build/tests/win32_tests.exe" || fail "the dialog suite (tests/win32_tests.exe) failed at $dpi DPI"
done

# 2. The about box: found by its Chinese caption, closed with Enter (its default button).
run_wine "$build/tests/show_dialogs.exe" about >"$work/about.out" 2>&1 &
program=$!
about=$(wait_window '^关于 ravel_tool$' 200) || fail "no window captioned \"关于 ravel_tool\" within 20 s"
shoot "$about" about-box
press "$about" Return
wait_gone "$about" 50 || fail "the about box is still open 5 s after Enter"
wait "$program" || fail "show_dialogs about: $(cat "$work/about.out")"
grep -q "about: closed with IDOK" "$work/about.out" || fail "Enter did not end the about box with its default button: $(cat "$work/about.out")"

# 3. The information dialog closes itself after its 1000 ms.
run_wine "$build/tests/show_dialogs.exe" info 1000 >"$work/info.out" 2>&1 &
program=$!
info=$(wait_window '^Information$' 200) || fail "no window captioned \"Information\" within 20 s"
appeared=$(ms)
wait_gone "$info" 60 || fail "the information dialog is still open 6 s after it appeared"
seen_for=$(($(ms) - appeared))
wait "$program" || fail "show_dialogs info: $(cat "$work/info.out")"
open_ms=$(tr -d '\r' <"$work/info.out" | sed -n 's/^info: closed after \([0-9]*\) ms$/\1/p')
[ -n "$open_ms" ] || fail "show_dialogs info printed: $(cat "$work/info.out")"
echo "wine-window-test: the information dialog closed itself after $open_ms ms (seen on the screen for about $seen_for ms)"
[ "$open_ms" -ge 990 ] && [ "$open_ms" -le 2500 ] || fail "the information dialog was open $open_ms ms, not about 1000"

# 4. Escape closes it long before its timer.
run_wine "$build/tests/show_dialogs.exe" info 30000 >"$work/info2.out" 2>&1 &
program=$!
info=$(wait_window '^Information$' 200) || fail "no window captioned \"Information\" within 20 s"
shoot "$info" information-dialog
press "$info" Escape
wait_gone "$info" 50 || fail "the information dialog is still open 5 s after Escape"
wait "$program" || fail "show_dialogs info: $(cat "$work/info2.out")"
open_ms=$(tr -d '\r' <"$work/info2.out" | sed -n 's/^info: closed after \([0-9]*\) ms$/\1/p')
[ -n "$open_ms" ] && [ "$open_ms" -lt 30000 ] || fail "Escape did not close the information dialog: $(cat "$work/info2.out")"

# 5. The main window's template alone, for a look at its layout.
run_wine "$build/tests/show_dialogs.exe" main >"$work/main.out" 2>&1 &
program=$!
main=$(wait_window '^ravel_cfg v1.00$' 200) || fail "no window captioned \"ravel_cfg v1.00\" within 20 s"
shoot "$main" main-template
press "$main" Escape
wait_gone "$main" 50 || fail "the main template is still open 5 s after Escape"
wait "$program" || fail "show_dialogs main: $(cat "$work/main.out")"

# 6. The real program on a scratch copy of the example library, from a
# folder of its own, so that its configuration file (beside the executable)
# is scratch too.
app="$work/app"
lib="$work/lib"
mkdir -p "$app"
cp -R "$source_dir/examples/driver" "$lib"
cp "$build/ravel_tool.exe" "$build/ravel_tool.com" "$app/"
cli() { run_wine "$app/ravel_tool.com" "$@" </dev/null; }
# Every available IP ticked: a selection the example's sources do not show,
# so that generating changes them.
cli set --folder "Z:$lib" --all >"$work/set.out" 2>&1 || fail "ravel_tool.com set failed: $(cat "$work/set.out")"
ini="$app/ravel_tool.ini"
[ -f "$ini" ] || fail "ravel_tool.com set wrote no $ini"
if cli generate --check >"$work/check0.out" 2>&1; then
    fail "the example library is already what the window would generate; the test shows nothing: $(cat "$work/check0.out")"
fi
# The IP list's first row that can be ticked: the rows of `list`, in order.
first_available=$(cli list 2>/dev/null | tr -d '\r' |
    awk '/^ *Index +IP/ { rows = 1; next } rows && NF >= 4 { if ($(NF - 1) == "yes") { print n; exit } n++ }')
[ -n "$first_available" ] || first_available=0
first_greyed=$(cli list 2>/dev/null | tr -d '\r' |
    awk '/^ *Index +IP/ { rows = 1; next } rows && NF >= 4 { if ($(NF - 1) == "no") { print n; exit } n++ }')
[ -n "$first_greyed" ] || fail "the example's current series has no unavailable IP; the greyed rows cannot be tried"
# IP name and selection of a window row, as `list` shows them.
row_state() {
    cli list 2>/dev/null | tr -d '\r' |
        awk -v want="$1" '/^ *Index +IP/ { rows = 1; next } rows && NF >= 4 { if (n == want) { print $(NF - 2), $NF; exit } n++ }'
}
cp "$ini" "$work/ini.before"
cp "$lib/drv.c" "$work/drv.c.before"
cp "$lib/inc/drv.h" "$work/drv.h.before"

# Starts ravel_tool.exe without a command; open_main then waits for its main
# window and prints its id.
start_exe() {
    run_wine "$app/ravel_tool.exe" >"$work/exe.out" 2>&1 &
    exe=$!
}
open_main() {
    wait_window '^ravel_cfg v1.00$' 200 || fail "ravel_tool.exe opened no window captioned \"ravel_cfg v1.00\" within 20 s: $(cat "$work/exe.out")"
}
# Waits for ravel_tool.exe to end, with a limit.
wait_exe() {
    n=0
    while kill -0 "$exe" 2>/dev/null; do
        n=$((n + 1))
        [ $n -le 100 ] || fail "ravel_tool.exe still runs 10 s after its window closed"
        sleep 0.1
    done
    wait "$exe" || fail "ravel_tool.exe ended with an error: $(cat "$work/exe.out")"
}

# 6a. Escape on an unchanged window closes it without a prompt.
start_exe
main=$(open_main)
sleep 0.5  # the first pump ticks
shoot "$main" main-window
press "$main" Escape
wait_gone "$main" 50 || fail "Escape did not close the unchanged main window within 5 s"
xdotool search --onlyvisible --name '^Question$' >/dev/null 2>&1 && fail "closing the unchanged window asked a question"
wait_exe

# 6b. F1 opens the about box.
start_exe
main=$(open_main)
press "$main" F1
about=$(wait_window '^关于 ravel_tool$' 100) || fail "F1 opened no about box within 10 s"
shoot "$about" main-window-about-box
press "$about" Return
wait_gone "$about" 50 || fail "the about box opened with F1 is still open 5 s after Enter"
# Only one about box: Escape reaches the main window again.
sleep 0.3
press "$main" Escape
wait_gone "$main" 50 || fail "Escape did not close the main window after the about box within 5 s"
wait_exe

# 6c. A ticked row makes Escape ask; Cancel keeps the window, No closes it unsaved.
start_exe
main=$(open_main)
geometry=$(xdotool getwindowgeometry --shell "$main")
width=$(echo "$geometry" | sed -n 's/^WIDTH=//p')
height=$(echo "$geometry" | sed -n 's/^HEIGHT=//p')
# A click in the IP list, right of the check boxes, gives it the focus
# without ticking; then the first available row, and Space ticks it.
xdotool mousemove --window "$main" $((width * 3 / 10)) $((height * 6 / 10)) click 1
sleep 0.2
press "$main" Home
i=0
while [ $i -lt "$first_available" ]; do
    xdotool key Down
    i=$((i + 1))
done
xdotool key space
sleep 0.3
shoot "$main" main-window-row-changed
press "$main" Escape
question=$(wait_window '^Question$' 50) || fail "Escape after a change asked nothing within 5 s"
shoot "$question" close-question
press "$question" Escape
wait_gone "$question" 50 || fail "the close question is still open 5 s after Escape (Cancel)"
sleep 0.3
xdotool search --onlyvisible --name '^ravel_cfg v1.00$' | grep -qx "$main" || fail "Cancel in the close question closed the window"
press "$main" Escape
question=$(wait_window '^Question$' 50) || fail "the second Escape after a change asked nothing within 5 s"
press "$question" n
wait_gone "$main" 50 || fail "No in the close question did not close the window within 5 s"
wait_exe
cmp -s "$ini" "$work/ini.before" || fail "No in the close question changed $ini"

# 6d. Enter asks to generate; Yes rewrites both files, the information
# dialog closes itself, and the library is then up to date.
start_exe
main=$(open_main)
sleep 0.5
press "$main" Return
question=$(wait_window '^Question$' 50) || fail "Enter asked nothing within 5 s"
shoot "$question" generate-confirmation
# The diff is under the expander (after Yes and No in the tab order): the
# dialog grows by its lines. No then leaves both files as they were.
collapsed=$(xdotool getwindowgeometry --shell "$question" | sed -n 's/^HEIGHT=//p')
press "$question" Tab
xdotool key Tab space
sleep 0.5
expanded=$(xdotool getwindowgeometry --shell "$question" | sed -n 's/^HEIGHT=//p')
[ "$expanded" -ge $((collapsed + 150)) ] || fail "the confirmation did not show its details: $collapsed px high, then $expanded px"
shoot "$question" generate-confirmation-details
press "$question" n
wait_gone "$question" 50 || fail "No in the confirmation did not close it within 5 s"
cmp -s "$lib/drv.c" "$work/drv.c.before" || fail "No in the confirmation changed drv.c"
cmp -s "$lib/inc/drv.h" "$work/drv.h.before" || fail "No in the confirmation changed inc/drv.h"
sleep 0.3
press "$main" Return
question=$(wait_window '^Question$' 50) || fail "the second Enter asked nothing within 5 s"
press "$question" Return
info=$(wait_window '^Information$' 100) || fail "no information dialog within 10 s of Yes"
wait_gone "$info" 60 || fail "the information dialog after generating is still open 6 s after it appeared"
cmp -s "$lib/drv.c" "$work/drv.c.before" && fail "generating left drv.c unchanged"
cmp -s "$lib/inc/drv.h" "$work/drv.h.before" && fail "generating left inc/drv.h unchanged"
press "$main" Escape
wait_gone "$main" 50 || fail "Escape did not close the window after generating within 5 s"
wait_exe
cli generate --check >"$work/check1.out" 2>&1 || fail "after generating in the window, generate --check says: $(cat "$work/check1.out")"

# 6e. The mouse on the IP list: a greyed row takes no tick from a click on
# its box nor from a double click; a click on a row's box ticks it and a
# double click on its name ticks it back, so closing asks nothing.
probe() { run_wine "$build/tests/show_dialogs.exe" "$@" </dev/null | tr -d '\r'; }
click_row() { # row, box|text, clicks
    where=$(probe where 'ravel_cfg v1.00' 1003 "$1") || fail "no row $1 in the IP list: $where"
    if [ "$2" = box ]; then
        point=$(echo "$where" | sed -n 1p)
    else
        point=$(echo "$where" | sed -n 's/^text //p')
    fi
    # shellcheck disable=SC2086
    xdotool mousemove $point click --repeat "$3" --delay 80 1
    sleep 0.3
}
start_exe
main=$(open_main)
sleep 0.5
click_row "$first_greyed" box 1
click_row "$first_greyed" text 2
click_row "$first_available" box 1
shoot "$main" main-window-row-clicked
click_row "$first_available" text 2
press "$main" Escape
wait_gone "$main" 50 || fail "after clicks that changed nothing in the end, Escape did not close the window within 5 s (did a greyed row take a tick?)"
wait_exe
cmp -s "$ini" "$work/ini.before" || fail "clicks that changed nothing changed $ini"

# 6f. A double click on a row's name ticks it; Yes in the close question saves that.
before=$(row_state "$first_available")
start_exe
main=$(open_main)
sleep 0.5
click_row "$first_available" text 2
press "$main" Escape
question=$(wait_window '^Question$' 50) || fail "Escape after a double click on a row asked nothing within 5 s"
press "$question" y
wait_gone "$main" 50 || fail "Yes in the close question did not close the window within 5 s"
wait_exe
after=$(row_state "$first_available")
[ "${before% *}" = "${after% *}" ] && [ "${before#* }" != "${after#* }" ] ||
    fail "the double-clicked row was saved as \"$after\", before it was \"$before\""
cp "$ini" "$work/ini.before"

# 6g. The system menu's about entry (the last entry; wine adds its own
# "About Wine" above it, with the same key letter).
start_exe
main=$(open_main)
sleep 0.5
press "$main" alt+space
sleep 0.5
xdotool key Up Return
about=$(wait_window '^关于 ravel_tool$' 100) || fail "the system menu's last entry opened no about box within 10 s"
press "$about" Escape
wait_gone "$about" 50 || fail "the about box from the system menu is still open 5 s after Escape"

# 6h. Browse: the browser starts at the Folder text; Cancel changes
# nothing; its parent chosen there becomes the Folder text, with a trailing
# separator, Generate is disabled (no library there), and closing asks.
folder_text() { probe text 'ravel_cfg v1.00' 1000 | sed 's/^[a-z]* //'; }
folder_before=$(folder_text)
browse=$(probe where 'ravel_cfg v1.00' 1001) || fail "no Browse button: $browse"
# shellcheck disable=SC2086
xdotool mousemove $browse click 1
browser=$(wait_window '^Browse for Folder$' 100) || fail "Browse opened no folder browser within 10 s"
shoot "$browser" browse-for-folder
press "$browser" Escape
wait_gone "$browser" 50 || fail "Escape did not close the folder browser within 5 s"
[ "$(folder_text)" = "$folder_before" ] || fail "Cancel in the folder browser changed the Folder text to \"$(folder_text)\""
# shellcheck disable=SC2086
xdotool mousemove $browse click 1
browser=$(wait_window '^Browse for Folder$' 100) || fail "the second Browse opened no folder browser within 10 s"
# The browser selects its start folder after it is on the screen, which
# takes a while on a busy machine: until then BackSpace would go up from the
# tree's root. Its edit box then names that folder.
start_name=$(printf '%s' "$folder_before" | sed 's/[\\]*$//; s/.*[\\]//')
for _ in $(seq 40); do
    [ "$(probe text 'Browse for Folder' Edit 2>/dev/null | sed 's/^[a-z]* //')" = "$start_name" ] && break
    sleep 0.1
done
sleep 0.3
press "$browser" BackSpace
sleep 0.3
press "$browser" Return
wait_gone "$browser" 50 || fail "Enter did not close the folder browser within 5 s"
chosen=$(folder_text)
expected="Z:$(echo "$work" | tr / '\\')\\"
[ "$chosen" = "$expected" ] || fail "the Folder text after choosing the library's parent in the browser is \"$chosen\", not \"$expected\""
generate_state=$(probe text 'ravel_cfg v1.00' 1 | cut -d' ' -f1)
[ "$generate_state" = disabled ] || fail "Generate stays enabled for \"$chosen\", which holds no driver library"
# Why, in the status line, where a keyboard user sees it too.
status=$(probe text 'ravel_cfg v1.00' 1042 | sed 's/^[a-z]* //')
case "$status" in
"Generate configuration is off: No drv.c and inc\\drv.h in this folder"*) ;;
*) fail "the status line says \"$status\" for a folder without a driver library" ;;
esac
shoot "$main" main-window-generate-off
press "$main" Escape
question=$(wait_window '^Question$' 50) || fail "Escape after browsing to another folder asked nothing within 5 s"
press "$question" n
wait_gone "$main" 50 || fail "No in the close question after browsing did not close the window within 5 s"
wait_exe
cmp -s "$ini" "$work/ini.before" || fail "No after browsing changed $ini"

# 6i. --config: the window shows and keeps the file it names, not the one
# beside the executable.
cp "$ini" "$work/other.ini"
cli --config "Z:$work/other.ini" set --folder "Z:$work" >"$work/set2.out" 2>&1 || fail "set --config failed: $(cat "$work/set2.out")"
cp "$ini" "$work/ini.before"
(cd "$app" && run_wine "$app/ravel_tool.com" --config "Z:$work/other.ini" >"$work/com.out" 2>&1) || fail "ravel_tool.com --config failed: $(cat "$work/com.out")"
main=$(wait_window '^ravel_cfg v1.00$' 200) || fail "ravel_tool.com --config opened no window within 20 s"
sleep 0.5
shown=$(folder_text)
[ "$shown" = "Z:$(echo "$work" | tr / '\\')" ] || [ "$shown" = "Z:$(echo "$work" | tr / '\\')\\" ] ||
    fail "with --config the window shows the folder \"$shown\", not the one that file names (Z:$work)"
press "$main" Escape
wait_gone "$main" 50 || fail "Escape did not close the window opened with --config within 5 s"
cmp -s "$ini" "$work/ini.before" || fail "the window opened with --config changed $ini"

# 6j. At 150 and 200 % the main window opens within the screen, its rows
# and check boxes scaled; pictures for a look.
screen_height=$(xdotool getdisplaygeometry | cut -d' ' -f2)
for dpi in 144 192; do
    set_dpi $dpi
    start_exe
    main=$(open_main)
    sleep 0.5
    geometry=$(xdotool getwindowgeometry --shell "$main")
    top=$(echo "$geometry" | sed -n 's/^Y=//p')
    height=$(echo "$geometry" | sed -n 's/^HEIGHT=//p')
    [ "$top" -ge 0 ] && [ $((top + height)) -le "$screen_height" ] ||
        fail "at $dpi DPI the main window is $height px high at y $top on a screen $screen_height px high"
    echo "wine-window-test: at $dpi DPI the main window is $height px high at y $top"
    shoot "$main" "main-window-${dpi}dpi"
    press "$main" Escape
    wait_gone "$main" 50 || fail "Escape did not close the main window at $dpi DPI within 5 s"
    wait_exe
done
set_dpi 96

# 6k. Another program holds the library's lock (the platform suite's helper):
# Enter waits for it, showing who holds it below Close with the controls
# off, and the window stays responsive: Escape stops the wait (no question,
# the window stays) and a second Escape closes it; a wait that runs out
# ends in an error box naming the holder, with both files unchanged.
winpath() { echo "Z:$1" | tr / '\\'; }
RAVEL_TEST_CHILD_TASK=lock RAVEL_TEST_CHILD_PATH=$(winpath "$lib") RAVEL_TEST_CHILD_READY=$(winpath "$work/holder-ready") \
    wine_timed 120 "$build/tests/platform_tests.exe" --gtest_also_run_disabled_tests \
    --gtest_filter=Win32Child.DISABLED_Helper >"$work/holder.out" 2>&1 &
holder=$!
n=0
until [ -f "$work/holder-ready" ]; do
    n=$((n + 1))
    [ $n -le 300 ] || fail "the lock's holder was not ready within 30 s: $(cat "$work/holder.out")"
    sleep 0.1
done
cp "$lib/drv.c" "$work/drv.c.before"
cp "$lib/inc/drv.h" "$work/drv.h.before"
export RAVEL_TOOL_LOCK_WAIT_MS=60000
start_exe
main=$(open_main)
sleep 0.5
press "$main" Return
sleep 1.5
waiting=$(probe text 'ravel_cfg v1.00' 1100) || fail "Enter with the library locked shows no wait"
case "$waiting" in
*"in use by platform_tests.exe (process "*"Escape or Close stops waiting"*) ;;
*) fail "the wait shows \"$waiting\", not the holder of the library's lock" ;;
esac
case "$(probe text 'ravel_cfg v1.00' 1)" in
disabled*) ;;
*) fail "Generate stays on while the window waits" ;;
esac
shoot "$main" main-window-waiting
xdotool search --onlyvisible --name '^Question$' >/dev/null 2>&1 && fail "the preview did not wait for the library's lock"
press "$main" Escape
sleep 1
xdotool search --onlyvisible --name '^Question$' >/dev/null 2>&1 && fail "a question came after Escape stopped the wait"
xdotool search --onlyvisible --name '^ravel_cfg v1.00$' | grep -qx "$main" || fail "Escape during the wait closed the window"
case "$(probe text 'ravel_cfg v1.00' 1)" in
enabled*) ;;
*) fail "Generate is still off after the wait was stopped" ;;
esac
press "$main" Escape
wait_gone "$main" 50 || fail "Escape after the stopped wait did not close the window within 5 s"
wait_exe
export RAVEL_TOOL_LOCK_WAIT_MS=1000
start_exe
main=$(open_main)
sleep 0.5
press "$main" Return
box=$(wait_window '^ravel_tool$' 100) || fail "no error box within 10 s of a wait of 1 s"
said=$(probe text ravel_tool 65535 || probe text ravel_tool 100) || fail "the error box after the wait has no text"
case "$said" in
*"in use by platform_tests.exe (process "*"waited 1 s"*) ;;
*) fail "the error box after the wait says \"$said\"" ;;
esac
shoot "$box" main-window-wait-ended
press "$box" Return
wait_gone "$box" 50 || fail "the error box after the wait is still open 5 s after Enter"
press "$main" Escape
wait_gone "$main" 50 || fail "Escape did not close the window after the wait within 5 s"
wait_exe
unset RAVEL_TOOL_LOCK_WAIT_MS
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
cmp -s "$lib/drv.c" "$work/drv.c.before" || fail "a wait for the library's lock changed drv.c"
cmp -s "$lib/inc/drv.h" "$work/drv.h.before" || fail "a wait for the library's lock changed inc/drv.h"

# 6l. The keyboard alone: a row ticked with Space in the IP list (Alt+I)
# turns Save on; from the Folder edit (Alt+F) Tab goes through the controls
# in the order they stand on the screen and Shift+Tab back to Save; Save
# pressed with Space turns off, the focus moves on from it, and Tab and
# Escape still work.
start_exe
main=$(open_main)
sleep 0.5
focus() { probe focus 'ravel_cfg v1.00'; }
press "$main" alt+i
sleep 0.2
xdotool key Home
i=0
while [ $i -lt "$first_available" ]; do
    xdotool key Down
    i=$((i + 1))
done
xdotool key space
sleep 0.5
xdotool key alt+f
sleep 0.3
[ "$(focus)" = 1000 ] || fail "Alt+F took the focus to control $(focus), not the Folder edit"
walk=""
for i in 1 2 3 4 5 6 7 8; do
    xdotool key Tab
    sleep 0.15
    walk="$walk $(focus)"
done
# "...", MCU Type, Select All, IP list, Generate, Close, Save, Folder.
[ "$walk" = " 1001 1006 1004 1003 1 2 1035 1000" ] ||
    fail "Tab went through the controls$walk, not in the order on the screen (1001 1006 1004 1003 1 2 1035 1000)"
xdotool key shift+Tab
sleep 0.2
[ "$(focus)" = 1035 ] || fail "Shift+Tab from the Folder edit reached control $(focus), not Save"
shoot "$main" main-window-keyboard
xdotool key space
sleep 1
case "$(probe text 'ravel_cfg v1.00' 1035)" in
disabled*) ;;
*) fail "Save stays on after saving by the keyboard" ;;
esac
[ "$(focus)" = 1000 ] || fail "after Save turned off the focus is on control $(focus), not the Folder edit"
xdotool key Tab
sleep 0.2
[ "$(focus)" = 1001 ] || fail "Tab after Save turned off did not move on (the focus is on control $(focus))"
xdotool key Escape
wait_gone "$main" 50 || fail "Escape after Save turned off did not close the window within 5 s"
wait_exe
cmp -s "$ini" "$work/ini.before" && fail "the row ticked and saved by the keyboard left $ini unchanged"

# 7. ravel_tool.com without a command starts ravel_tool.exe and returns; the
# window is ravel_tool.exe's.
(cd "$app" && run_wine "$app/ravel_tool.com" >"$work/com.out" 2>&1) || fail "ravel_tool.com without a command failed: $(cat "$work/com.out")"
main=$(wait_window '^ravel_cfg v1.00$' 200) || fail "ravel_tool.com did not open the window of ravel_tool.exe within 20 s"
press "$main" Escape
wait_gone "$main" 50 || fail "Escape did not close the window started by ravel_tool.com within 5 s"

# 8. The README's picture of the window comes from these screenshots.
"$source_dir/scripts/screenshots.sh" --win32 "$build" "$build/docs-check" >"$work/screenshots.out" 2>&1 ||
    fail "scripts/screenshots.sh --win32: $(cat "$work/screenshots.out")"

echo "wine-window-test: passed in $(( ($(ms) - started) / 1000 )) s; screenshots in $shots"
