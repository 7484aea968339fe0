# bash completion for ravel_tool: subcommands, options, and the series codes
# and IP names of the configuration in use (from "ravel_tool list --json").

# "ravel_tool list --json" for the configuration and series that the command
# line names so far (--config, --mcu), else the usual file's current series.
# The listing prints one key per line, so no JSON parser is needed.
_ravel_tool_listing()
{
    local word i
    local -a cmd=("${COMP_WORDS[0]}" list --json)
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
            --config | --mcu)
                # "--mcu=X" comes as three words where "=" breaks words.
                [[ ${COMP_WORDS[i + 1]} == = ]] && ((i++))
                ((i + 1 < COMP_CWORD)) && cmd+=("$word" "${COMP_WORDS[i + 1]}")
                ;;
            --config=* | --mcu=*) cmd+=("$word") ;;
        esac
    done
    "${cmd[@]}" "$@" 2>/dev/null
}

# The series codes; with "named", without ALL (which no series list names).
_ravel_tool_series()
{
    _ravel_tool_listing | sed -n 's/^ *"code": *"\([^"]*\)",\{0,1\}$/\1/p' |
        if [[ ${1-} == named ]]; then grep -vx ALL; else cat; fi
}

# The IP names of the series in use; with "available", only those that can
# be selected on it.
_ravel_tool_ips()
{
    local -a extra=()
    # Every IP the catalog knows: the ALL list.
    [[ ${1-} == catalog ]] && extra=(--mcu ALL)
    _ravel_tool_listing "${extra[@]}" | awk -v only="$1" '
        /^ *"name": *"[^"]*",?$/ { sub(/^ *"name": *"/, ""); sub(/",?$/, ""); name = $0; next }
        /^ *"available": / { if (only != "available" || $0 ~ /true/) print name }'
}

# The IPs the driver library has and the series' list lacks (what
# "ip add" takes): the names of the listing's "unlisted" entries.
_ravel_tool_unlisted()
{
    _ravel_tool_listing | awk '
        /^ *"unlisted": / { on = 1; next }
        /^ *"missing": / { on = 0 }
        on && /^        "name": *"[^"]*",?$/ { sub(/^ *"name": *"/, ""); sub(/",?$/, ""); print }'
}

_ravel_tool()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="list set generate ip series tui"
    local global="--config --help --version"
    local command="" sub="" option="" word i
    local -i arguments=0  # words after a group's command that are no option or option value

    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
            --config) ((i++)) ;;
            --parts | --like) [[ -n $sub ]] && ((i++)) ;;
            list | set | generate | ip | series | tui) [[ -z $command ]] && command=$word && continue ;;
        esac
        if [[ ($command == ip || $command == series) && -z $sub && $word != -* ]]; then
            sub=$word
        elif [[ -n $sub && $word != -* && ${COMP_WORDS[i - 1]} != --parts && ${COMP_WORDS[i - 1]} != --like ]]; then
            arguments+=1
        fi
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
            COMPREPLY=($(compgen -W "$(_ravel_tool_series)" -- "$cur"))
            return
            ;;
        --series)
            # Every IP is on ALL: it is no series to name.
            COMPREPLY=($(compgen -W "$(_ravel_tool_series | grep -vx ALL)" -- "$cur"))
            return
            ;;
        --after)
            COMPREPLY=($(compgen -W "$(_ravel_tool_ips all)" -- "$cur"))
            return
            ;;
    esac
    # ip add offers the IPs the library has and the list lacks.
    if [[ $cur != -* && $command == ip && $sub == add ]]; then
        COMPREPLY=($(compgen -W "$(_ravel_tool_unlisted)" -- "$cur"))
        return
    fi
    # --select offers what the series can select; --deselect every IP it lists.
    if [[ $cur != -* && $command == set && ($option == --select || $option == --deselect) ]]; then
        local which=all
        [[ $option == --select ]] && which=available
        COMPREPLY=($(compgen -W "$(_ravel_tool_ips $which)" -- "$cur"))
        return
    fi

    # The groups' commands name IPs (every IP the catalog knows) and series.
    if [[ -n $sub && $cur != -* ]]; then
        if [[ $option == --set || $option == --add || $option == --remove || $prev == --like ||
            ($command == series && $sub != add && arguments -eq 0) ]]; then
            COMPREPLY=($(compgen -W "$(_ravel_tool_series named)" -- "$cur"))
        elif [[ $command == ip && ($sub != rename || arguments -eq 0) ]]; then
            COMPREPLY=($(compgen -W "$(_ravel_tool_ips catalog)" -- "$cur"))
        fi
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
        ip | series)
            local options="$global"
            case $command/$sub in
                ip/) [[ $cur != -* ]] && options="add remove rename series" ;;
                ip/add) options="--series --after --select --deselect --from-library $global" ;;
                series/) [[ $cur != -* ]] && options="add remove parts" ;;
                ip/series) options="--set --add --remove $global" ;;
                series/add) options="--parts --like $global" ;;
            esac
            COMPREPLY=($(compgen -W "$options" -- "$cur"))
            ;;
        tui) COMPREPLY=($(compgen -W "$global" -- "$cur")) ;;
    esac
}

complete -F _ravel_tool ravel_tool
