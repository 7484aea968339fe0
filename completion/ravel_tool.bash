# bash completion for ravel_tool: subcommands, options, and the series codes
# and IP names of the configuration in use (from "ravel_tool list --json").

# The values of one key of the JSON listing, e.g. "code" or "name". The
# listing is printed one key per line, so no JSON parser is needed.
_ravel_tool_listed()
{
    local key=$1 word i
    local -a cmd=("${COMP_WORDS[0]}")
    # The configuration the command line names, if any.
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == --config ]] && ((i + 1 < COMP_CWORD)); then
            cmd+=(--config "${COMP_WORDS[i + 1]}")
        elif [[ $word == --config=* ]]; then
            cmd+=("$word")
        fi
    done
    "${cmd[@]}" list --json 2>/dev/null |
        sed -n 's/^ *"'"$key"'": *"\([^"]*\)",\{0,1\}$/\1/p'
}

_ravel_tool()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="list set generate"
    local global="--config --help --version"
    local command="" option="" word i

    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
            --config) ((i++)) ;;
            list | set | generate) [[ -z $command ]] && command=$word ;;
        esac
    done
    # The option whose values are being typed: --select and --deselect take
    # several, so the last option before the cursor counts.
    for ((i = COMP_CWORD - 1; i > 0; i--)); do
        if [[ ${COMP_WORDS[i]} == -* ]]; then
            option=${COMP_WORDS[i]}
            break
        fi
    done

    COMPREPLY=()
    case $prev in
        --config)
            COMPREPLY=($(compgen -f -- "$cur"))
            return
            ;;
        --folder)
            COMPREPLY=($(compgen -d -- "$cur"))
            return
            ;;
        --mcu)
            COMPREPLY=($(compgen -W "$(_ravel_tool_listed code)" -- "$cur"))
            return
            ;;
    esac
    if [[ $cur != -* && $command == set && ($option == --select || $option == --deselect) ]]; then
        COMPREPLY=($(compgen -W "$(_ravel_tool_listed name)" -- "$cur"))
        return
    fi

    case $command in
        "")
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "$global" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "$commands" -- "$cur"))
            fi
            ;;
        list) COMPREPLY=($(compgen -W "--mcu --json $global" -- "$cur")) ;;
        set) COMPREPLY=($(compgen -W "--folder --mcu --all --none --select --deselect $global" -- "$cur")) ;;
        generate) COMPREPLY=($(compgen -W "--folder --mcu --check --diff --force $global" -- "$cur")) ;;
    esac
}

complete -F _ravel_tool ravel_tool
