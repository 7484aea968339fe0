#!/bin/bash
# Tests the packages scripts/package.sh wrote to dist/ (a stage of test.sh):
# lintian; each .deb unpacked into a scratch root and its files used from
# there (the executable, the window program, the man page, the completion);
# the Windows zip and installer under wine, in a scratch wine prefix that is
# removed afterwards. Exit status 77: a tool it needs is missing.
#   scripts/package-tests.sh [--windows]   (--windows: the zip and the installer alone)
set -eu
cd "$(dirname "$0")/.."
. scripts/wine-env.sh
version=$(sed -n 's/^project(ravel_tool VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
cli_deb=dist/ravel-tool_${version}_amd64.deb
gui_deb=dist/ravel-tool-gui_${version}_amd64.deb
zip=dist/ravel_tool-${version}-win64.zip
setup=dist/ravel_tool-${version}-win64-setup.exe
windows_only=""
debian_only=""
case "${1:-}" in
--windows) windows_only=yes ;;
--debian) debian_only=yes ;;
"") ;;
*) echo "usage: $0 [--windows | --debian]" >&2; exit 2 ;;
esac
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)

for tool in lintian dpkg-deb unzip timeout ldd make; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "package-tests: skipped: $tool is not installed (scripts/install-deps.sh --all installs it)"
        exit 77
    fi
done
[ -n "$debian_only" ] || ! wine_missing package-tests || exit 77
packages="$zip $setup"
[ -n "$windows_only" ] || packages="$cli_deb $gui_deb $packages"
[ -z "$debian_only" ] || packages="$cli_deb $gui_deb"
for f in $packages; do
    [ -f "$f" ] || { echo "package-tests: $f: not there (run scripts/package.sh first)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/ravel_packages.XXXXXX")
prefix=$work/wineprefix
# Folders made read-only for a test, made writable again on the way out.
read_only_dirs=""
cleanup() {
    for d in $read_only_dirs; do
        chattr -i "$d" 2>/dev/null || true
        chmod 755 "$d" 2>/dev/null || true
    done
    if [ -d "$prefix" ]; then
        WINEPREFIX=$prefix wine_server_stop
    fi
    wine_xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "package-tests: FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "package-tests: ok: $*"; }
# Runs a command, expecting the given exit status.
expect_status() {
    local want=$1 rc=0
    shift
    "$@" >"$work/out" 2>&1 || rc=$?
    if [ "$rc" -ne "$want" ]; then
        fail "$* exited $rc, expected $want:"
        sed 's/^/    /' "$work/out"
        return 1
    fi
    return 0
}

if [ -z "$windows_only" ]; then
    echo "== lintian"
    if lintian --fail-on error --tag-display-limit 0 "$cli_deb" "$gui_deb" >"$work/lintian" 2>&1; then
        ok "lintian: no errors"
    else
        fail "lintian found errors"
    fi
    grep -v "running with root privileges" "$work/lintian" | sed 's/^/    /' || true

    echo "== ravel-tool unpacked alone"
    root=$work/cli-root
    dpkg-deb -x "$cli_deb" "$root"
    exe=$root/usr/bin/ravel_tool
    if expect_status 0 "$exe" --version && grep -qx "ravel_tool $version" "$work/out"; then
        ok "--version: $(cat "$work/out")"
    else
        fail "--version printed: $(cat "$work/out")"
    fi
    cp -R examples/driver "$work/library"
    expect_status 0 "$exe" generate --folder "$work/library" && ok "a generation into a scratch copy of the example library"
    expect_status 0 "$exe" generate --check --folder "$work/library" && ok "generate --check: up to date after it"
    echo "/* a change */" >>"$work/library/drv.c"
    expect_status 1 "$exe" generate --check --folder "$work/library" && ok "generate --check: 1 when a file would change"
    if ldd "$exe" | grep -i qt; then
        fail "the executable of ravel-tool links Qt"
    else
        ok "ldd: no Qt library ($(ldd "$exe" | awk '{print $1}' | tr '\n' ' '))"
    fi
    gunzip -c "$root/usr/share/man/man1/ravel_tool.1.gz" >"$work/ravel_tool.1"
    if sh tests/delivery/man-page-options.sh "$exe" "$work/ravel_tool.1"; then
        ok "the installed man page lists the options of --help"
    else
        fail "the installed man page and --help differ"
    fi
    if bash tests/delivery/bash-completion.sh "$exe" "$root/usr/share/bash-completion/completions/ravel_tool" examples/driver; then
        ok "the installed bash completion completes commands, options, series and IPs"
    else
        fail "the installed bash completion"
    fi
    cmp -s "$root/usr/share/ravel_tool/list.schema.json" docs/list.schema.json &&
        ok "the list --json schema is installed" || fail "no /usr/share/ravel_tool/list.schema.json in $cli_deb"
    # The CMake package, found where the package was unpacked: it names the
    # executable beside it, not one in /usr.
    mkdir "$work/consumer"
    if sh tests/delivery/cmake-consumer.sh "$root/usr/bin/ravel_tool" "$work/consumer" -DCMAKE_PREFIX_PATH="$root/usr" \
        >"$work/consumer.log" 2>&1; then
        ok "a CMake project builds against the unpacked package: it fails out of date, passes up to date"
    else
        fail "the CMake package (tests/delivery/cmake-consumer.sh)"
    fi
    sed 's/^/    /' "$work/consumer.log"
    # The pre-commit hook with the packaged program.
    rc=0
    sh tests/delivery/pre-commit-hook.sh "$root/usr/bin/ravel_tool" >"$work/hook.log" 2>&1 || rc=$?
    case $rc in
    0) ok "the pre-commit hook runs the packaged ravel_tool: it fails out of date, passes up to date" ;;
    77) echo "package-tests: not checked: the pre-commit hook ($(tail -1 "$work/hook.log"))" ;;
    *) fail "the pre-commit hook with the packaged program (tests/delivery/pre-commit-hook.sh)" ;;
    esac
    sed 's/^/    /' "$work/hook.log"
    # Installed under /usr/local/bin (a scratch folder mounted there, seen by
    # this one process only): the configuration goes to the XDG folder, not
    # beside the executable, though root could write there.
    if unshare_said=$(unshare -m sh -c 'mount -t tmpfs ravel-test /usr/local/bin' 2>&1); then
        unshare -m sh -c '
            mount -t tmpfs ravel-test /usr/local/bin && cp "$1" /usr/local/bin/ravel_tool &&
            XDG_CONFIG_HOME="$2" /usr/local/bin/ravel_tool set >/dev/null &&
            ls /usr/local/bin' sh "$exe" "$work/xdg" >"$work/out" 2>&1 || fail "ravel_tool set from /usr/local/bin: $(cat "$work/out")"
        if [ -f "$work/xdg/ravel_tool/ravel_tool.ini" ] && [ "$(cat "$work/out")" = "ravel_tool" ]; then
            ok "run by root from /usr/local/bin, it keeps its configuration in \$XDG_CONFIG_HOME/ravel_tool"
        else
            fail "run from /usr/local/bin: files there: $(cat "$work/out" | tr '\n' ' '); in the XDG folder: $(ls -R "$work/xdg" 2>&1 | tr '\n' ' ')"
        fi
        # With neither HOME nor XDG_CONFIG_HOME it refuses in one line instead
        # of writing into the working folder.
        mkdir "$work/cwd"
        rc=0
        (cd "$work/cwd" && unshare -m sh -c '
            mount -t tmpfs ravel-test /usr/local/bin && cp "$1" /usr/local/bin/ravel_tool &&
            env -i PATH=/usr/bin:/bin /usr/local/bin/ravel_tool list' sh "$exe" >"$work/out" 2>&1) || rc=$?
        if [ "$rc" -eq 2 ] && grep -q "set HOME" "$work/out" && [ "$(wc -l <"$work/out")" -eq 1 ] && [ -z "$(ls -A "$work/cwd")" ]; then
            ok "with HOME unset, an installed copy refuses and names what to set"
        else
            fail "with HOME unset, an installed copy: status $rc, said: $(cat "$work/out"); in the working folder: $(ls -A "$work/cwd")"
        fi
    else
        # Root in a container or chroot may still be refused a mount namespace: say what unshare said.
        said=$(echo "$unshare_said" | tr '\n' ' ' | sed 's/ *$//')
        if [ "$(id -u)" -ne 0 ]; then
            why="needs root, to mount a scratch folder there; unshare -m said: $said"
        else
            why="a scratch folder could not be mounted there: unshare -m said: $said"
        fi
        echo "package-tests: not checked: the configuration of a copy in /usr/local/bin ($why)"
    fi

    echo "== ravel-tool installed, in a scratch copy of this system"
    # The CI jobs of docs/ci.md, their lines as written there.
    rc=0
    sh tests/delivery/ci-recipes.sh "$cli_deb" >"$work/ci.log" 2>&1 || rc=$?
    sed 's/^/    /' "$work/ci.log"
    case $rc in
    0) ok "the CI jobs of docs/ci.md install the package and pass or fail as the library is" ;;
    77) echo "package-tests: not checked: the CI jobs of docs/ci.md (see above)" ;;
    *) fail "the CI jobs of docs/ci.md (tests/delivery/ci-recipes.sh)" ;;
    esac
    # find_package(ravel_tool) with no hint, the package installed by dpkg.
    if [ "$rc" -ne 77 ]; then
        mkdir "$work/consumer-installed"
        rc=0
        sh tests/delivery/scratch-system.sh --bind "$work" --bind "$PWD" -- sh -c \
            'dpkg -i "$1" >/dev/null && cd "$2" && sh tests/delivery/cmake-consumer.sh /usr/bin/ravel_tool "$3"' \
            sh "$(realpath "$cli_deb")" "$PWD" "$work/consumer-installed" >"$work/consumer.log" 2>&1 || rc=$?
        sed 's/^/    /' "$work/consumer.log"
        if [ "$rc" -eq 0 ]; then
            ok "a CMake project finds the installed package with no hint and builds against it"
        else
            fail "a CMake project against the installed package (status $rc)"
        fi
    fi

    echo "== ravel-tool-gui unpacked with ravel-tool"
    root=$work/gui-root
    dpkg-deb -x "$cli_deb" "$root"
    dpkg-deb -x "$gui_deb" "$root"
    exe=$root/usr/bin/ravel_tool
    program=$root/usr/lib/$multiarch/ravel_tool/ravel_tool_window
    [ -x "$program" ] || fail "$program: not in the package, or not executable"
    # ravel_tool starts the window program in its place (the same process): the
    # window opens on a virtual screen (Xvfb), run by the program from its
    # installed place, and closes on Escape with status 0. Without Xvfb and
    # xdotool, Qt's offscreen platform shows it, and it is ended once seen.
    program_running() {
        grep -qF "$program" "/proc/$1/maps" 2>/dev/null && grep -q "libQt6Widgets" "/proc/$1/maps" 2>/dev/null
    }
    if command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1; then
        wine_xvfb 150 1024x768x24 "$work/xvfb.log" || fail "no virtual screen"
        "$exe" >"$work/window.out" 2>&1 &
        pid=$!
        window=$(timeout 30 xdotool search --sync --name "^ravel_cfg" 2>/dev/null | head -1 || true)
        if [ -z "$window" ]; then
            fail "no window appeared"
        elif ! program_running "$pid"; then
            fail "the window is up, but not run by $program"
        else
            ok "the window opened, run by $program"
            xdotool windowfocus --sync "$window" key Escape
            for _ in $(seq 1 100); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
        fi
        rc=0
        if kill -0 "$pid" 2>/dev/null; then
            [ -n "$window" ] && fail "the window did not close on Escape"
            kill "$pid"
            wait "$pid" 2>/dev/null || true
        else
            wait "$pid" || rc=$?
            if [ "$rc" -eq 0 ]; then ok "the window closed on Escape, status 0"; else fail "the window ended with status $rc"; fi
        fi
        wine_xvfb_stop
    else
        echo "package-tests: Xvfb or xdotool missing: the window is shown offscreen and ended once seen, not closed"
        # (Started directly, not under timeout, so that $! is the program itself.)
        QT_QPA_PLATFORM=offscreen "$exe" >"$work/window.out" 2>&1 &
        pid=$!
        seen=""
        for _ in $(seq 1 100); do
            if program_running "$pid"; then
                seen=yes
                break
            fi
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.2
        done
        if [ -n "$seen" ] && sleep 1 && kill -0 "$pid" 2>/dev/null; then
            ok "the window opened, run by $program"
        else
            fail "the window did not stay open, run by $program"
        fi
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    [ "$failures" -eq 0 ] || sed 's/^/    /' "$work/window.out"
fi

if [ -n "$debian_only" ]; then
    if [ "$failures" -ne 0 ]; then
        echo "package-tests: $failures failed"
        exit 1
    fi
    echo "package-tests: all passed"
    exit 0
fi

echo "== Windows zip under wine"
wine_prefix "$prefix"
run_wine() { wine_timed 120 "$@" </dev/null; }
in_dir() { local d=$1; shift; (cd "$d" && "$@"); }
unzip -q "$zip" -d "$work/zip"
dir=$work/zip/ravel_tool-${version}-win64
for f in ravel_tool.exe ravel_tool.com README.txt list.schema.json driver/drv.c; do
    [ -f "$dir/$f" ] || fail "$f: not in the zip"
done
# The PowerShell completion ships once the sources have it.
ps_completion=""
[ -f completion/ravel_tool.ps1 ] && ps_completion=ravel_tool.ps1
if [ -n "$ps_completion" ]; then
    cmp -s "$dir/ravel_tool.ps1" completion/ravel_tool.ps1 && ok "the zip holds the PowerShell completion" || fail "the zip lacks completion/ravel_tool.ps1"
fi
if head -1 "$dir/README.txt" | grep -q $'\r$'; then ok "README.txt has Windows line ends"; else fail "README.txt has no CR LF line ends"; fi
grep -q '^  driver\\ ' "$dir/README.txt" && ok "the zip's README names its example library" || fail "the zip's README does not name driver\\"
if expect_status 0 run_wine "$dir/ravel_tool.exe" --version && grep -q "ravel_tool $version" "$work/out"; then
    ok "ravel_tool.exe --version: $(tr -d '\r' <"$work/out")"
else
    fail "ravel_tool.exe --version printed: $(cat "$work/out")"
fi
expect_status 0 in_dir "$dir" run_wine ./ravel_tool.com generate && ok "ravel_tool.com generate on the example library"
expect_status 0 in_dir "$dir" run_wine ./ravel_tool.com generate --check && ok "ravel_tool.com generate --check: up to date after it"
# Reading commands make no configuration file; the first save makes it
# beside the unpacked copy.
[ ! -e "$dir/ravel_tool.ini" ] && ok "generate made no configuration file" || fail "generate made $dir/ravel_tool.ini"
expect_status 0 in_dir "$dir" run_wine ./ravel_tool.com set
[ -f "$dir/ravel_tool.ini" ] && ok "the unpacked copy keeps ravel_tool.ini beside itself" || fail "no ravel_tool.ini beside the unpacked copy after set"

echo "== Windows installer under wine"
reg_path() { # the user's PATH as the registry holds it, or nothing
    wine_timed 60 reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *Path  *REG_[A-Z_]*SZ  *//p'
}
# Entries before the one the installer adds, which must come through its
# install and uninstall byte for byte. (No empty entry: wine's cmd stops
# searching PATH at one.)
user_path='C:\keep\one;%SystemRoot%\keep two;C:\keep\three\'
wine_timed 60 reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$user_path" /f >/dev/null 2>&1 ||
    fail "could not set the scratch prefix's PATH"
expect_status 0 run_wine "$setup" /S && ok "the installer ran silently"
wine_server_wait
installed=$(ls -d "$prefix"/drive_c/users/*/AppData/Local/Programs/ravel_tool 2>/dev/null | head -1)
menu=$(ls -d "$prefix"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs 2>/dev/null | head -1)
if [ -n "$installed" ] && [ -f "$installed/ravel_tool.exe" ] && [ -f "$installed/ravel_tool.com" ] && [ -f "$installed/uninstall.exe" ]; then
    ok "installed into $(echo "$installed" | sed "s|^$prefix/||")"
    user=$(basename "$(dirname "$(dirname "$(dirname "$(dirname "$installed")")")")")
    installed_win='C:\users\'"$user"'\AppData\Local\Programs\ravel_tool'
    if [ -n "$ps_completion" ]; then
        cmp -s "$installed/ravel_tool.ps1" completion/ravel_tool.ps1 && ok "the PowerShell completion is installed" || fail "the installer lacks completion/ravel_tool.ps1"
    fi
    cmp -s "$installed/list.schema.json" docs/list.schema.json && ok "the list --json schema is installed" || fail "the installer lacks docs/list.schema.json"
    if [ -f "$menu/ravel_tool/ravel_tool.lnk" ] && [ -f "$menu/ravel_tool/README.lnk" ] && [ -f "$installed/README.txt" ]; then
        ok "Start-menu folder ravel_tool with the program and the README"
    else
        fail "the Start-menu folder holds: $(ls "$menu/ravel_tool" 2>&1 | tr '\n' ' '); installed: $(ls "$installed" | tr '\n' ' ')"
    fi
    # The installed README is the installer's: it names what is in the folder
    # (each file listed is there, and each file there is listed), not the
    # zip's example library.
    readme_missing=""
    for f in $(ls "$installed"); do
        grep -q "^  $f " "$installed/README.txt" || readme_missing="$readme_missing $f"
    done
    listed=$(sed -n 's/^  \([A-Za-z_.]*\.[a-z]*\)  .*/\1/p' "$installed/README.txt" | tr -d '\r')
    for f in $listed; do
        [ -e "$installed/$f" ] || readme_missing="$readme_missing (listed, not installed: $f)"
    done
    if [ -z "$readme_missing" ] && ! grep -qi 'unpack\|^  driver' "$installed/README.txt" && head -1 "$installed/README.txt" | grep -q $'\r$'; then
        ok "the installed README.txt lists what the installer installed, with Windows line ends"
    else
        fail "the installed README.txt:$readme_missing; $(grep -i 'unpack\|^  driver' "$installed/README.txt" | tr -d '\r')"
    fi
    got=$(reg_path)
    if [ "$got" = "$user_path;$installed_win" ]; then
        ok "/S added the folder to the user's PATH, after its entries"
    else
        fail "the user's PATH after /S: \"$got\", expected \"$user_path;$installed_win\""
    fi
    # A new console sees it: "ravel_tool" runs from any folder.
    if expect_status 0 in_dir "$work" run_wine cmd /c ravel_tool --version && grep -q "ravel_tool $version" "$work/out"; then
        ok "\"ravel_tool --version\" in cmd, found through PATH"
    else
        fail "\"ravel_tool --version\" in cmd: $(cat "$work/out")"
    fi
    if expect_status 0 run_wine "$installed/ravel_tool.com" --version && grep -q "ravel_tool $version" "$work/out"; then
        ok "the installed ravel_tool.com --version"
    else
        fail "the installed program: $(cat "$work/out")"
    fi
    expect_status 0 run_wine "$installed/ravel_tool.com" set && ok "the installed program writes its configuration"
    [ -f "$installed/ravel_tool.ini" ] || fail "no ravel_tool.ini beside the installed program"
    printf '; the user'"'"'s own note\r\n' >>"$installed/ravel_tool.ini"
    cp "$installed/ravel_tool.ini" "$work/ini.before"

    # Over an install of an earlier version (its lone Start-menu shortcut):
    # the configuration stays, PATH gets no second entry.
    cp "$menu/ravel_tool/ravel_tool.lnk" "$menu/ravel_tool.lnk"
    expect_status 0 run_wine "$setup" /S && ok "the installer ran again over the install"
    wine_server_wait
    cmp -s "$installed/ravel_tool.ini" "$work/ini.before" && ok "installing over it kept ravel_tool.ini byte for byte" ||
        fail "installing over it changed ravel_tool.ini"
    [ -e "$menu/ravel_tool.lnk" ] && fail "the earlier version's Start-menu shortcut is still there" || ok "the earlier version's shortcut was replaced by the folder"
    got=$(reg_path)
    [ "$got" = "$user_path;$installed_win" ] && ok "PATH holds the folder once" || fail "the user's PATH after installing again: \"$got\""

    # Into a folder it cannot write (an existing read-only one, or one to be
    # made in a read-only folder): status 2, nothing written there, and the
    # working install still found by its shortcuts, uninstall entry and PATH.
    # Root writes whatever the mode says, so for root the folder is made
    # immutable instead (chattr +i), where the file system has that.
    make_read_only() { # dir
        read_only_dirs="$read_only_dirs $1"
        if [ "$(id -u)" -eq 0 ]; then
            chattr +i "$1" 2>/dev/null
        else
            chmod 555 "$1"
        fi
    }
    make_writable() { # dir
        chattr -i "$1" 2>/dev/null || true
        chmod 755 "$1"
    }
    uninstall_entry() {
        wine_timed 60 reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\ravel_tool' 2>&1 | tr -d '\r'
    }
    ro=$prefix/drive_c/ro
    mkdir -p "$ro/ravel_tool"
    if make_read_only "$ro/ravel_tool"; then
        entry_before=$(uninstall_entry)
        (cd "$menu" && ls -lR --time-style=+%s.%N ravel_tool && cksum ravel_tool/*) >"$work/menu.before"
        for layout in "an existing read-only folder" "a new folder in a read-only one"; do
            if [ "$layout" != "an existing read-only folder" ]; then
                make_writable "$ro/ravel_tool"
                rmdir "$ro/ravel_tool"
                make_read_only "$ro"
            fi
            expect_status 2 run_wine "$setup" /S '/D=C:\ro\ravel_tool' && ok "into $layout, the silent installer stops with status 2"
            wine_server_wait
            (cd "$menu" && ls -lR --time-style=+%s.%N ravel_tool && cksum ravel_tool/*) >"$work/menu.after"
            got_entry=$(uninstall_entry)
            got=$(reg_path)
            written=$(find "$ro" -mindepth 1 2>/dev/null | sed "s|^$ro/||" | tr '\n' ' ')
            if [ "$layout" = "an existing read-only folder" ]; then
                [ "$written" = "ravel_tool " ] || fail "into $layout, the installer wrote: $written"
            else
                [ -z "$written" ] || fail "into $layout, the installer wrote: $written"
            fi
            if [ "$got_entry" = "$entry_before" ] && cmp -s "$work/menu.before" "$work/menu.after" &&
                [ "$got" = "$user_path;$installed_win" ]; then
                ok "into $layout, the uninstall entry, the Start-menu folder and PATH stay as the working install left them"
            else
                fail "into $layout, something changed: uninstall entry: $(diff <(echo "$entry_before") <(echo "$got_entry") | tr '\n' ' ')" \
                    "Start menu: $(diff "$work/menu.before" "$work/menu.after" | tr '\n' ' ') PATH: \"$got\""
            fi
        done
        make_writable "$ro"
        if expect_status 0 in_dir "$work" run_wine cmd /c ravel_tool --version && grep -q "ravel_tool $version" "$work/out"; then
            ok "after them, \"ravel_tool --version\" in cmd still runs the working install"
        else
            fail "after the failed installs, \"ravel_tool --version\" in cmd: $(cat "$work/out")"
        fi
    else
        echo "package-tests: not checked: an install into a read-only folder (chattr +i is not supported here)"
    fi

    # With the window open, neither the installer nor the uninstaller changes
    # a file: silently they end with status 3 (the uninstaller's own status
    # shows when it runs in place, with _?=; started plainly it returns once
    # its copy runs, and the copy stops just the same).
    if command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1; then
        wine_xvfb 151 1024x768x24 "$work/xvfb.log" || fail "no virtual screen"
        # The commands before ran without a display, and a wineserver they
        # left running would give the window no display driver either.
        wine_server_stop
        wine_server_wait
        run_wine "$installed/ravel_tool.exe" >"$work/window.out" 2>&1 &
        pid=$!
        window=$(timeout 60 xdotool search --sync --onlyvisible --name '^ravel_cfg v1\.00$' 2>/dev/null | head -1 || true)
        if [ -z "$window" ]; then
            fail "the installed ravel_tool.exe opened no window: $(cat "$work/window.out")"
        else
            ok "the installed ravel_tool.exe opened its window"
            ls -l --time-style=+%s.%N "$installed" >"$work/files.before"
            expect_status 3 run_wine "$setup" /S && ok "with the window open, the silent installer stops with status 3"
            expect_status 3 run_wine "$installed/uninstall.exe" /S "_?=$installed_win" &&
                ok "with the window open, the silent uninstaller (in place) stops with status 3"
            expect_status 0 run_wine "$installed/uninstall.exe" /S
            # Its copy runs on in a folder of the temporary files: wait for it.
            for _ in $(seq 1 100); do
                ls -d "$prefix"/drive_c/users/*/AppData/Local/Temp/~nsu*.tmp >/dev/null 2>&1 || break
                sleep 0.2
            done
            sleep 1
            ls -l --time-style=+%s.%N "$installed" >"$work/files.after"
            if cmp -s "$work/files.before" "$work/files.after" && [ -f "$menu/ravel_tool/ravel_tool.lnk" ] && [ "$(reg_path)" = "$user_path;$installed_win" ]; then
                ok "with the window open, the installer and uninstaller left every file, the shortcuts and PATH as they were"
            else
                fail "with the window open, something changed: $(diff "$work/files.before" "$work/files.after" | tr '\n' ' ') PATH: $(reg_path)"
            fi
            xdotool windowfocus --sync "$window" key Escape 2>/dev/null || xdotool key Escape
        fi
        for _ in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$pid" 2>/dev/null && fail "ravel_tool.exe did not close on Escape"
        wait "$pid" 2>/dev/null || true
        wine_xvfb_stop
        unset DISPLAY
    else
        echo "package-tests: not checked: installing and uninstalling with the window open (needs Xvfb and xdotool)"
    fi

    expect_status 0 run_wine "$installed/uninstall.exe" /S && ok "the uninstaller ran silently"
    # The uninstaller runs on from a copy of itself: wait for it.
    wine_server_wait
    left=""
    for f in ravel_tool.exe ravel_tool.com README.txt list.schema.json uninstall.exe $ps_completion; do
        [ -e "$installed/$f" ] && left="$left $f"
    done
    [ -e "$menu/ravel_tool" ] && left="$left the Start-menu folder"
    if [ -z "$left" ]; then ok "the uninstaller removed what was installed"; else fail "left after uninstalling:$left"; fi
    cmp -s "$installed/ravel_tool.ini" "$work/ini.before" && ok "the user's ravel_tool.ini is kept" || fail "the uninstaller removed or changed ravel_tool.ini"
    got=$(reg_path)
    [ "$got" = "$user_path" ] && ok "the uninstaller took the folder out of PATH and left its other entries" ||
        fail "the user's PATH after uninstalling: \"$got\", expected \"$user_path\""

    # /NOPATH: installed, PATH untouched.
    expect_status 0 run_wine "$setup" /S /NOPATH && ok "the installer ran silently with /NOPATH"
    wine_server_wait
    [ -f "$installed/ravel_tool.exe" ] || fail "/S /NOPATH installed nothing"
    got=$(reg_path)
    [ "$got" = "$user_path" ] && ok "/NOPATH left PATH as it was" || fail "the user's PATH after /S /NOPATH: \"$got\""
else
    fail "nothing installed under drive_c/users/*/AppData/Local/Programs/ravel_tool"
fi

if [ "$failures" -ne 0 ]; then
    echo "package-tests: $failures failed"
    exit 1
fi
echo "package-tests: all passed"
