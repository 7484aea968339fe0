#!/bin/sh
# ravel_tool on a driver folder whose name is outside ASCII, run with no
# locale at all (env -i: nothing sets LANG, as in a minimal container or a CI
# job) and under C.UTF-8: the messages, `list`, `--json`, the diff, the
# configuration file and the driver files come out byte for byte the same.
#   no-locale.sh <ravel_tool> <example driver folder>
set -eu
exe=$1
example=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/ravel_locale.XXXXXX")
trap 'rm -rf "$work"' EXIT
folder="$work/Prüfung_驱动 mit Leerzeichen"

# Runs the tool with nothing from this environment but the one setting given.
tool() { # setting, arguments...
    setting=$1
    shift
    echo "\$ ravel_tool $*" >>"$out"
    status=0
    env -i PATH=/usr/bin:/bin HOME="$work" "$setting" "$work/app/ravel_tool" "$@" >>"$out" 2>&1 || status=$?
    echo "status $status" >>"$out"
}

# The same session of a user's from a fresh copy, under one setting.
session() { # name, setting
    out="$work/$1.out"
    : >"$out"
    rm -rf "$work/app" "$folder" "$work/elsewhere"
    mkdir "$work/app"
    cp "$exe" "$work/app/ravel_tool"
    cp -R "$example" "$folder"
    tool "$2" set --folder "$folder" --select ADC
    tool "$2" list
    tool "$2" list --json
    tool "$2" generate --check
    tool "$2" generate --diff
    tool "$2" generate
    tool "$2" generate --check
    tool "$2" set --folder "$work/nicht_da_驱动"
    tool "$2" generate --folder "$work/elsewhere_ß"
    tool "$2" list --mcu "ZR7Ä1"
    cat "$work/app/ravel_tool.ini" "$folder/drv.c" "$folder/inc/drv.h" >>"$out"
}

session no-locale RAVEL_TEST_NO_LOCALE=1
session utf8 LC_ALL=C.UTF-8

status=0
if ! cmp -s "$work/no-locale.out" "$work/utf8.out"; then
    echo "no-locale: with no locale, ravel_tool said or wrote otherwise than under C.UTF-8:"
    diff "$work/utf8.out" "$work/no-locale.out" || true
    status=1
fi
# And what it said is right: the name as it is, in the text and in JSON.
for want in "\"folder\": \"$folder\"" "would change: $folder/drv.c" "$work/nicht_da_驱动: no such folder" \
    "+++ b/drv.c"; do
    if ! grep -qF "$want" "$work/no-locale.out"; then
        echo "no-locale: the output with no locale lacks \"$want\":"
        cat "$work/no-locale.out"
        status=1
    fi
done
exit $status
