#!/bin/sh
# The PowerShell completion offers exactly the subcommands and options that
# --help shows, command by command; where pwsh is installed it is also driven
# through TabExpansion2 against a scratch copy of the executable beside the
# example library:
#   powershell-completion.sh <ravel_tool> <completion script> <example driver folder>
set -eu
exe=$1
script=$2
example=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/ravel_pwsh.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Option names from a --help text, as in man-page-options.sh, less -h.
help_options() {
    awk '/^Options:/ { on = 1; next } /^[^ ]/ { on = 0 } on && /^  -/ { print $1 }' | tr ',' '\n' |
        grep -vx -e -h | sort -u
}
# The quoted words of the script's line that starts with $1 ("'set'", "$anywhere").
script_words() {
    awk -v start="$1" 'index($1, start) == 1 && /@\(/ { print; exit }' "$script" |
        sed 's/^[^@]*@(//; s/).*$//' | tr ',' '\n' | tr -d " '" | sed '/^$/d' | sort -u
}

status=0
compare() { # what, expected file, got file
    if ! diff -u "$2" "$3" >"$work/diff"; then
        echo "powershell-completion: $1: --help (-) and the completion (+) differ:"
        cat "$work/diff"
        status=1
    fi
}

"$exe" --help >"$work/top"
help_options <"$work/top" >"$work/help"
script_words '$anywhere' >"$work/offered"
compare "ravel_tool" "$work/help" "$work/offered"
awk '/^Subcommands:/ { on = 1; next } /^[^ ]/ { on = 0 } on && /^  [a-z]/ { print $1 }' "$work/top" | sort >"$work/help"
awk '/^    \$commands = \[ordered\]@\{/ { on = 1; next } on && /^    \}/ { on = 0 } on { print $1 }' "$script" |
    tr -d "'" | sort >"$work/offered"
compare "subcommands" "$work/help" "$work/offered"
for c in $(cat "$work/help"); do
    "$exe" "$c" --help | help_options | grep -vx -e --help >"$work/command" || true
    script_words "'$c'" >"$work/offered"
    compare "ravel_tool $c" "$work/command" "$work/offered"
    # The commands of a command group, each on a line of its own ('add' = @(...)).
    for s in $("$exe" "$c" --help | awk '/^Subcommands:/ { on = 1; next } /^[^ ]/ { on = 0 } on && /^  [a-z]/ { print $1 }'); do
        "$exe" "$c" "$s" --help | help_options | grep -vx -e --help >"$work/command" || true
        script_words "'$s'" >"$work/offered"
        compare "ravel_tool $c $s" "$work/command" "$work/offered"
    done
done

if ! command -v pwsh >/dev/null 2>&1; then
    echo "powershell-completion: pwsh is not installed: the options were compared, the completion was not run"
    exit $status
fi

mkdir "$work/bin"
cp "$exe" "$work/bin/ravel_tool"
cp -R "$example" "$work/bin/driver"
cd "$work/bin"
PATH="$work/bin:$PATH" ./ravel_tool set --mcu ZR5C1 >/dev/null
mv ravel_tool.ini zr5c1.ini
# <the line up to the cursor> | <expected completions>
cat >"$work/cases" <<'CASES'
ravel_tool gen|generate
ravel_tool |generate list set
ravel_tool --v|--version
ravel_tool set --select G|GPIO
ravel_tool set --select ADC C|CAN CRC
ravel_tool set --deselect C|CAN COMP CRC CRS
ravel_tool set --mcu ZR5|ZR5A1 ZR5B1 ZR5C1
ravel_tool set --mcu ZR5C1 --select C|COMP CRC
ravel_tool set --select GPIO --mcu ALL --select CR|CRC CRS
ravel_tool --config zr5c1.ini set --select C|COMP CRC
ravel_tool generate --c|--check --config
ravel_tool list --|--mcu --json --config --help --version
CASES
cat >"$work/cases.ps1" <<'PS'
param($script, $cases)
. $script
$status = 0
foreach ($case in Get-Content -LiteralPath $cases) {
    $line, $expected = $case -split '\|', 2
    $result = TabExpansion2 -inputScript $line -cursorColumn $line.Length
    $got = @($result.CompletionMatches | ForEach-Object { $_.CompletionText } | Sort-Object) -join ' '
    $want = @($expected -split ' ' | Where-Object { $_ } | Sort-Object) -join ' '
    if ($got -cne $want) {
        "powershell-completion: ""$line"": got ""$got"", expected ""$want"""
        $status = 1
    }
}
exit $status
PS
PATH="$work/bin:$PATH" pwsh -NoProfile -NonInteractive -File "$work/cases.ps1" "$script" "$work/cases" || status=1
exit $status
