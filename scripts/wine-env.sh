# Sourced by every script that runs wine (wine-run.sh, wine-tests.sh,
# wine-window-test.sh, package-tests.sh): how wine is found and run here.
#   . scripts/wine-env.sh        (POSIX sh; from a script in scripts/)
# Gives a UTF-8 locale (utf8-locale.sh), wine's own messages off, no Mono or
# Gecko installer prompts and no desktop menu entries; $wine and $wineserver
# (empty when wine is not installed: see wine_missing), and functions:
#   wine_prefix DIR           WINEPREFIX=DIR, made on first use (once, also
#                             when two programs start together)
#   wine_timed SECONDS ARGS   wine ARGS, ended after SECONDS: a hung wine fails
#   wine_server_stop          ends the prefix's wineserver and what it runs
#   wine_server_wait          waits (with a limit) for the prefix's programs to end
#   wine_xvfb FIRST WxHxD LOG a virtual screen on the first free display from
#                             FIRST; sets and exports DISPLAY, and xvfb_pid
#   wine_xvfb_stop            ends it; DISPLAY is the caller's again
# Everything that waits on wine has a limit, so a hung wine fails fast.
# (From a script elsewhere: RAVEL_SCRIPTS names this folder.)
. "${RAVEL_SCRIPTS:-$(dirname "$0")}/utf8-locale.sh"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine || true)
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || true)
xvfb_pid=""

# Status 0 (with a line saying so, for a skipped test) when wine is missing.
wine_missing() { # who
    if [ -z "$wine" ] || [ -z "$wineserver" ]; then
        echo "$1: skipped: wine is not installed (scripts/install-deps.sh --all installs it)"
        return 0
    fi
    return 1
}

wine_prefix() { # dir
    WINEPREFIX=$1
    export WINEPREFIX
    [ -f "$WINEPREFIX/system.reg" ] && return 0
    mkdir -p "$WINEPREFIX"
    flock "$WINEPREFIX/.init-lock" sh -c '
        [ -f "$WINEPREFIX/system.reg" ] && exit 0
        timeout 180 "$1" wineboot --init >/dev/null 2>&1 || { echo "wine: wineboot failed in $WINEPREFIX" >&2; exit 1; }
        # wineboot returns before the registry is written out.
        timeout 60 "$2" -w || true' sh "$wine" "$wineserver"
}

wine_timed() { # seconds args...
    wine_timed_limit=$1
    shift
    timeout "$wine_timed_limit" "$wine" "$@"
}

wine_server_stop() {
    timeout 30 "$wineserver" -k 2>/dev/null || true
}

wine_server_wait() {
    timeout 60 "$wineserver" -w 2>/dev/null || true
}

wine_xvfb() { # first-display geometry log
    wine_xvfb_caller_display=${DISPLAY-unset}
    wine_xvfb_display=$1
    while [ -e "/tmp/.X$wine_xvfb_display-lock" ] || [ -e "/tmp/.X11-unix/X$wine_xvfb_display" ]; do
        wine_xvfb_display=$((wine_xvfb_display + 1))
    done
    DISPLAY=":$wine_xvfb_display"
    export DISPLAY
    Xvfb "$DISPLAY" -screen 0 "$2" -nolisten tcp >"$3" 2>&1 &
    xvfb_pid=$!
    wine_xvfb_tries=0
    until xdotool getdisplaygeometry >/dev/null 2>&1; do
        wine_xvfb_tries=$((wine_xvfb_tries + 1))
        if [ $wine_xvfb_tries -gt 100 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
            echo "Xvfb did not start on $DISPLAY: $(cat "$3")" >&2
            return 1
        fi
        sleep 0.1
    done
}

# (DISPLAY is then the caller's again.)
wine_xvfb_stop() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
        if [ "$wine_xvfb_caller_display" = unset ]; then
            unset DISPLAY
        else
            DISPLAY=$wine_xvfb_caller_display
        fi
    fi
}
