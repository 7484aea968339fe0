#!/bin/sh
# The man page documents exactly the subcommands and options that --help
# shows, command by command:  man-page-options.sh <ravel_tool> <man page>
set -eu
exe=$1
page=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/ravel_man.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Option names from a --help text: the first word of each line under
# "Options:", split at commas ("-h,--help").
help_options() {
    awk '/^Options:/ { on = 1; next } /^[^ ]/ { on = 0 } on && /^  -/ { print $1 }' | tr ',' '\n' | sort -u
}
# Option names from the .TP entries of one section of the man page
# (.SH OPTIONS, or .SS <command> under COMMANDS).
man_options() {
    awk -v want="$1" '
        /^\.S[HS] / { name = $0; sub(/^\.S[HS] +/, "", name); gsub(/"/, "", name); here = (name == want); next }
        here && /^\.TP/ { tp = 1; next }
        here && tp { tp = 0; line = $0; sub(/^\.[A-Z]+ +/, "", line); gsub(/\\-/, "-", line); gsub(/"/, "", line)
                     n = split(line, w, /[ ,]+/); for (i = 1; i <= n; i++) if (w[i] ~ /^-/) print w[i] }
    ' "$page" | sort -u
}

status=0
compare() {
    if ! diff -u "$work/help" "$work/man" >"$work/diff"; then
        echo "man-page-options: $1: the options of --help (-) and of the man page (+) differ:"
        cat "$work/diff"
        status=1
    fi
}

"$exe" --help >"$work/top"
help_options <"$work/top" >"$work/help"
man_options OPTIONS >"$work/man"
compare "ravel_tool"

commands=$(awk '/^Subcommands:/ { on = 1; next } /^[^ ]/ { on = 0 } on && /^  [a-z]/ { print $1 }' "$work/top")
man_commands=$(awk '/^\.SH COMMANDS/ { on = 1; next } /^\.SH/ { on = 0 } on && /^\.SS/ { gsub(/"/, ""); print $2 }' "$page" | uniq)
if [ "$commands" != "$man_commands" ]; then
    echo "man-page-options: subcommands of --help: $(echo $commands); of the man page: $(echo $man_commands)"
    status=1
fi
# Every subcommand's help lists --help too; the man page gives it once, above.
# A command group's commands each have a section of their own ("ip add").
for c in $commands; do
    subs=$("$exe" "$c" --help | awk '/^Subcommands:/ { on = 1; next } /^[^ ]/ { on = 0 } on && /^  [a-z]/ { print $1 }')
    for s in ${subs:-""}; do
        "$exe" $c $s --help | help_options | grep -vx -e -h -e --help >"$work/help"
        man_options "$(echo $c $s)" >"$work/man"
        compare "ravel_tool $(echo $c $s)"
    done
done
if [ -z "$commands" ]; then
    echo "man-page-options: no subcommands found in --help"
    status=1
fi
exit $status
