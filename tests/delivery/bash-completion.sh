#!/bin/bash
# The bash completion, driven as bash drives it (COMP_WORDS, COMP_CWORD)
# against a scratch copy of the executable beside the example library:
#   bash-completion.sh <ravel_tool> <completion script> <example driver folder>
set -eu
exe=$1
script=$2
example=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/ravel_completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/ravel_tool"
cp -R "$example" "$work/driver"
# A library update: a USB line that no configuration lists yet.
sed -i 's/^\(    UART_CreateFile,.*\)$/\1\n    USB_CreateFile,/' "$work/driver/drv.c"
PATH="$work:$PATH"
# A second configuration whose current series is ZR5C1, named relative to
# the working folder as a user would.
cd "$work"
ravel_tool set --mcu ZR5C1 >/dev/null
mv ravel_tool.ini zr5c1.ini

# shellcheck source=/dev/null
source "$script"
registered=$(complete -p ravel_tool)
if [[ $registered != "complete -F _ravel_tool ravel_tool" ]]; then
    echo "bash-completion: registered as: $registered"
    exit 1
fi

status=0
# <the line up to the cursor, words separated by spaces> | <expected completions>
while IFS='|' read -r line expected; do
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _ravel_tool || true  # compgen fails when nothing matches
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    want=$(printf '%s\n' $expected | sort | tr '\n' ' ')
    if [[ $got != "$want" ]]; then
        echo "bash-completion: \"$line\": got \"$got\", expected \"$want\""
        status=1
    fi
done <<'CASES'
ravel_tool gen|generate
ravel_tool |generate ip list series set tui
ravel_tool ip |add remove rename series
ravel_tool series r|remove
ravel_tool ip remove CR|CRC CRS
ravel_tool ip remove GPIO CR|CRC CRS
ravel_tool ip rename CR|CRC CRS
ravel_tool ip rename CRC C|
ravel_tool ip series GPIO --add ZR5|ZR5A1 ZR5B1 ZR5C1
ravel_tool ip series GPIO --set A|
ravel_tool ip series --|--set --add --remove --config --help --version
ravel_tool series add ZR9 --like ZR7|ZR7A1 ZR7B1
ravel_tool series add ZR9 --parts KQ1 --|--parts --like --config --help --version
ravel_tool series remove ZR5|ZR5A1 ZR5B1 ZR5C1
ravel_tool series parts ZR5A1 K|
ravel_tool ip add |USB
ravel_tool ip add U|USB
ravel_tool ip add --f|--from-library
ravel_tool ip add --series ZR5|ZR5A1 ZR5B1 ZR5C1
ravel_tool ip add --series A|
ravel_tool ip add USB --after GP|GPIO
ravel_tool --v|--version
ravel_tool set --select G|GPIO
ravel_tool set --select ADC C|CAN CRC
ravel_tool set --deselect C|CAN COMP CRC CRS
ravel_tool set --deselect SP|SPI
ravel_tool set --mcu ZR5C1 --select C|COMP CRC
ravel_tool set --mcu=zr5a1 --select C|CAN COMP CRC CRS
ravel_tool set --select GPIO --mcu ALL --select CR|CRC CRS
ravel_tool set --mcu ZR5C1 --deselect GPIO A|ADC AES
ravel_tool --config zr5c1.ini set --select C|COMP CRC
ravel_tool set --config zr5c1.ini --mcu ZR7A1 --select C|CAN CRC
ravel_tool set --mcu XX --select G|
ravel_tool set --mcu ZR5|ZR5A1 ZR5B1 ZR5C1
ravel_tool generate --mcu A|ALL
ravel_tool generate --c|--check --config
ravel_tool list --|--mcu --json --config --help --version
ravel_tool set --select GPIO --d|--deselect
ravel_tool --config nowhere.ini set --select G|
CASES
exit $status
