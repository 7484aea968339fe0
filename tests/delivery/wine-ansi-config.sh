#!/bin/sh
# The Windows build on a Chinese system (ANSI code page 936) with a
# configuration file an older tool wrote in GBK: it is read in GBK (not in
# the program's own UTF-8 code page), shown in UTF-8, written back in GBK with
# only the changed line changed, and byte for byte as it was when the change
# is undone. wine takes the system's locale from LC_ALL, which glibc need not
# know: only the arguments and paths must be ASCII then.
#   wine-ansi-config.sh <ravel_tool.com> <example driver folder> <scripts folder>
set -eu
com=$1
example=$2
RAVEL_SCRIPTS=$3
. "$RAVEL_SCRIPTS/wine-env.sh"
wine_missing wine-ansi-config && exit 77
wine_prefix "$(dirname "$com")/wineprefix"
work=$(mktemp -d "${TMPDIR:-/tmp}/ravel_gbk.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    printf 'wine-ansi-config: %s\n' "$*"
    status=1
}

# The first-run file with a GBK comment, and 驱动 holding the library.
cp -R "$example" "$work/驱动"
sed -e 's|^Path="./driver"|Path=".\\驱动"|' -e 's|^\[Config\]|; 团队说明: 不要改\r\n[Config]|' \
    "$(dirname "$0")/../data/first_run.ini" >"$work/utf8.ini"
grep -q '^; 团队说明' "$work/utf8.ini" && grep -q '^Path="\.\\驱动"' "$work/utf8.ini" || fail "the fixture was not made"
iconv -f UTF-8 -t GBK "$work/utf8.ini" >"$work/ravel_tool.ini"
cp "$work/ravel_tool.ini" "$work/original.ini"

tool() { # arguments...
    LC_ALL=zh_CN.GBK LANG=zh_CN.GBK wine_timed 120 "$com" --config 'ravel_tool.ini' "$@" \
        >"$work/out" 2>"$work/err" </dev/null
}

cd "$work"
tool list || fail "list: status $?: $(cat "$work/err")"
grep -qF 'Folder:        Z:'"$(echo "$work" | tr / '\\')"'\驱动' "$work/out" ||
    fail "list does not show the folder read in GBK: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "list said: $(cat "$work/err")"

tool set --deselect ADC || fail "set --deselect: status $?: $(cat "$work/err")"
[ ! -e "$work/ravel_tool.ini.bak" ] || fail "set kept a backup of a file it writes back in GBK"
iconv -f GBK -t UTF-8 "$work/ravel_tool.ini" >"$work/now.txt" 2>/dev/null || fail "the saved file is no GBK"
sed '0,/^ADC=true/s//ADC=false/' "$work/utf8.ini" >"$work/wanted.txt"
cmp -s "$work/now.txt" "$work/wanted.txt" || {
    fail "set changed more than the ADC line:"
    diff "$work/wanted.txt" "$work/now.txt" || true
}

tool set --select ADC || fail "set --select: status $?: $(cat "$work/err")"
cmp -s "$work/ravel_tool.ini" "$work/original.ini" || fail "undone, the file is not byte for byte as it was"
exit $status
