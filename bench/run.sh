#!/bin/sh
# Runs every benchmark and writes a short table of the figures against their
# targets to bench/results.md (and prints it). Each comparison is measured
# side by side in one run, so that a busy machine slows both sides alike.
#
#   ./bench/run.sh            # everything (about ten minutes)
#   BENCH_QUICK=1 ./bench/run.sh   # fewer runs, for trying the script out
set -eu
cd "$(dirname "$0")/.."
. scripts/utf8-locale.sh
./scripts/install-deps.sh --all

# Preset bench: a Release tree with the benchmarks, without the tests.
dir=build-bench
./scripts/build.sh bench

exe=$PWD/$dir/ravel_tool
stats=$PWD/$dir/bench/bench_process_stats
work=$(mktemp -d "${TMPDIR:-/tmp}/ravel_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
rows=$work/rows.md
: >"$rows"

if [ -n "${BENCH_QUICK:-}" ]; then
    runs="--runs 3"
    rounds=1
    round_runs="--runs 3"
    gbench="--benchmark_min_time=0.05"
else
    runs="--min-runs 10"
    rounds=5
    round_runs="--runs 30"
    gbench="--benchmark_min_time=1"
fi

row() { # what, measured, target, verdict
    printf '| %s | %s | %s | %s |\n' "$1" "$2" "$3" "$4" >>"$rows"
}
verdict() { # value limit: "met" when value <= limit
    awk -v v="$1" -v l="$2" 'BEGIN { print (v <= l) ? "met" : "**missed**" }'
}
# A column of a Google Benchmark CSV line: csv_field FILE NAME-PREFIX COLUMN-NAME
csv_field() {
    awk -F, -v name="$2" -v col="$3" '
        $1 == "name" { for (i = 1; i <= NF; i++) { h = $i; gsub(/"/, "", h); idx[h] = i } next }
        !("name" in idx) { next }
        { n = $1; gsub(/"/, "", n) }
        index(n, name) == 1 { print $(idx[col]); exit }' "$1"
}
# A command that hyperfine timed in several rounds has a CSV row per round
# with the same name; the helpers below average its rounds.
# Mean seconds of a hyperfine CSV row: mean_of FILE NAME
mean_of() {
    awk -F, -v name="$2" 'NR > 1 && $1 == name { s += $2; n++ } END { print s / n }' "$1"
}
# Ratio of two hyperfine CSV rows' means: ratio_of FILE NAME REFERENCE
ratio_of() {
    awk -F, -v a="$2" -v b="$3" 'NR > 1 && $1 == a { x += $2; nx++ } NR > 1 && $1 == b { y += $2; ny++ }
        END { printf "%.2f", (x / nx) / (y / ny) }' "$1"
}
# "A ± σ ms vs B ± σ ms: **R×** (medians M×)" from a hyperfine CSV: compare_text FILE NAME REFERENCE
compare_text() {
    awk -F, -v a="$2" -v b="$3" '
        NR > 1 && $1 == a { am += $2; as += $3; amed += $4; na++ }
        NR > 1 && $1 == b { bm += $2; bs += $3; bmed += $4; nb++ }
        END { am /= na; as /= na; amed /= na; bm /= nb; bs /= nb; bmed /= nb
              printf "%.1f ± %.1f ms vs %.1f ± %.1f ms: **%.2f×** (medians %.2f×)",
              am * 1000, as * 1000, bm * 1000, bs * 1000, am / bm, amed / bmed }' "$1"
}
# "-n NAME CMD -n REF REFCMD", `rounds` times: hyperfine times them in turn,
# so that a slow spell of the shared machine falls on both alike.
alternating() { # name command reference-name reference-command
    local r
    for r in $(seq "$rounds"); do
        printf '%s\0' -n "$1" "$2" -n "$3" "$4"
    done
}
mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }

echo "== IsConfigDirty, two full equal records"
"$dir/bench/bench_config" $gbench --benchmark_out="$work/dirty.csv" --benchmark_out_format=csv
for arg in 0 1 OncePerTick; do
    case $arg in
    0) name=BM_IsConfigDirty_FullEqual/0 label="identical copies, called in a loop" ;;
    1) name=BM_IsConfigDirty_FullEqual/1 label="equal ignoring case, called in a loop" ;;
    *) name=BM_IsConfigDirty_FullEqual_OncePerTick label="identical copies, one call per 50 ms as the window makes it" ;;
    esac
    t=$(csv_field "$work/dirty.csv" "$name" real_time)
    pct=$(csv_field "$work/dirty.csv" "$name" pct_of_50ms_tick)
    row "IsConfigDirty, 16×256 rows, $label" "$(printf '%.0f µs per call, %.2f%% of a 50 ms tick' "$t" "$pct")" \
        "(none set)" "—"
done

echo "== Loading and saving a full configuration file"
"$dir/bench/bench_config_file" $gbench --benchmark_out="$work/file.csv" --benchmark_out_format=csv
for what in Load Save; do
    tool=$(csv_field "$work/file.csv" "BM_${what}FullConfigFile" tool_ms)
    plain=$(csv_field "$work/file.csv" "BM_${what}FullConfigFile" plain_ms)
    ratio=$(csv_field "$work/file.csv" "BM_${what}FullConfigFile" ratio)
    kb=$(csv_field "$work/file.csv" "BM_${what}FullConfigFile" file_kb)
    base=$([ "$what" = Load ] && echo "reading the file" || echo "replacing the file safely")
    row "$what a full configuration file (16 series × 256 IPs, $(printf '%.0f' "$kb") KB)" \
        "$(printf '%.2f ms; %.1f× %s (%.2f ms)' "$tool" "$ratio" "$base" "$plain")" "(none set)" "—"
done

t=$(csv_field "$work/file.csv" BM_LoadTenMegabyteConfigFile tool_ms)
row "Load a 9 MB configuration file (one section of 400,000 keys, 280,000 empty sections, then 16 full IP sections)" \
    "$(printf '%.0f ms' "$t")" "seconds, not minutes (no quadratic step)" \
    "$(awk -v t="$t" 'BEGIN { print (t < 10000) ? "met" : "**missed**" }')"

# A configuration file that points at a library; the example library's
# selection (every IP) differs from the first-run one, so each generation
# of the example below rewrites both files.
cfg=$work/ravel_tool.ini
cp tests/data/first_run.ini "$cfg"

if "$exe" generate --help >/dev/null 2>&1 && [ -f examples/driver/drv.c ]; then
    echo "== Generation on the example library, against process start"
    mkdir -p "$work/example.orig"
    cp -R examples/driver/. "$work/example.orig/"
    cp -R "$work/example.orig" "$work/example"
    restore_example="cp $work/example.orig/drv.c $work/example/drv.c && cp $work/example.orig/inc/drv.h $work/example/inc/drv.h"
    hyperfine -N $runs --warmup 3 --export-csv "$work/example.csv" \
        --prepare "sh -c '$restore_example'" -n generate "$exe --config $cfg generate --folder $work/example" \
        -n version "$exe --version"
    g=$(mean_of "$work/example.csv" generate)
    v=$(mean_of "$work/example.csv" version)
    row "Generate on the example library vs \`ravel_tool --version\`" \
        "$(awk -v g="$g" -v v="$v" 'BEGIN { printf "%.1f ms vs %.1f ms: %.2f×, +%.1f ms", g*1000, v*1000, g/v, (g-v)*1000 }')" \
        "little above process start" "$(awk -v g="$g" -v v="$v" 'BEGIN { print ((g - v) < 0.050) ? "met (< 50 ms added)" : "**missed**" }')"

    # Two selections that differ in both files: a configuration switched
    # between them before each timed run makes every run really write.
    sed 's/^MCU=.*/MCU="ZR7A1"/' tests/data/first_run.ini >"$work/select_a.ini"
    sed 's/^MCU=.*/MCU="ZR5A1"/' tests/data/first_run.ini >"$work/select_b.ini"
    cat >"$work/flip.sh" <<EOF
#!/bin/sh
if [ -e "$work/flip.a" ]; then rm -f "$work/flip.a"; cp "$work/select_b.ini" "$work/select.ini"
else : >"$work/flip.a"; cp "$work/select_a.ini" "$work/select.ini"; fi
EOF
    chmod +x "$work/flip.sh"
    sel=$work/select.ini
    for shape in short blocks; do
        case $shape in
        short) shape_text="lines of 80 characters" ;;
        *) shape_text="short functions, some lines with trailing blanks" ;;
        esac
        lib=$work/$shape
        "$dir/bench/bench_make_library" examples/driver "$lib" 50 "$shape"
        mkdir -p "$work/copy_$shape"
        size=$(($(stat -c %s "$lib/drv.c") + $(stat -c %s "$lib/inc/drv.h")))
        lines=$(cat "$lib/drv.c" "$lib/inc/drv.h" | wc -l)
        what="$(mb "$size") MB library ($shape_text, $lines lines)"

        echo "== generate --check with nothing to change, $what, against cat"
        cp "$work/select_a.ini" "$sel"
        "$exe" --config "$sel" generate --folder "$lib" >/dev/null
        check_cmd="$exe --config $sel generate --check --folder $lib"
        cat_cmd="cat $lib/drv.c $lib/inc/drv.h"
        alternating check "$check_cmd" cat "$cat_cmd" |
            xargs -0 hyperfine -N $round_runs --warmup 3 --export-csv "$work/check_$shape.csv"
        ratio=$(ratio_of "$work/check_$shape.csv" check cat)
        row "\`generate --check\`, nothing to change, $what vs \`cat\` of both files to /dev/null" \
            "$(compare_text "$work/check_$shape.csv" check cat)" "≤ 2.0×" "$(verdict "$ratio" 2.0)"

        echo "== generate that changes both files, $what, against cp + sync"
        rm -f "$work/flip.a"
        gen_cmd="$exe --config $sel generate --folder $lib"
        cp_cmd="cp $lib/drv.c $work/copy_$shape/drv.c && cp $lib/inc/drv.h $work/copy_$shape/drv.h"
        # The copies overwrite those of the run before, as generate replaces files that exist.
        hyperfine $runs --warmup 2 --export-csv "$work/gen_$shape.csv" \
            --prepare "$work/flip.sh" -n generate "$gen_cmd" \
            --prepare true -n "cp+sync" "$cp_cmd && sync $work/copy_$shape/drv.c $work/copy_$shape/drv.h" \
            --prepare true -n cp "$cp_cmd"
        ratio=$(ratio_of "$work/gen_$shape.csv" generate "cp+sync")
        row "\`generate\` writing both files (two selections in turn), $what vs \`cp\` of both + \`sync\` of the copies" \
            "$(compare_text "$work/gen_$shape.csv" generate "cp+sync"); against \`cp\` alone $(ratio_of "$work/gen_$shape.csv" generate cp)×" \
            "≤ 1.5×" "$(verdict "$ratio" 1.5)"

        echo "== Peak resident size, $what"
        "$work/flip.sh"
        rss=$("$stats" rss -- "$exe" --config "$sel" generate --folder "$lib" | sed -n 's/.*max_rss_kb=\([0-9]*\).*/\1/p')
        start=$("$stats" rss -- "$exe" --version | sed -n 's/.*max_rss_kb=\([0-9]*\).*/\1/p')
        limit=$((2 * size / 1024 + start))
        row "Peak resident size, \`generate\` writing both files, $what" \
            "$(awk -v r="$rss" -v s="$start" -v f="$size" 'BEGIN { printf "%.1f MB = %.2f× the files + %.1f MB process start", r/1024, (r-s)*1024/f, s/1024 }')" \
            "≤ 2× the files + process start ($(awk -v l="$limit" 'BEGIN { printf "%.1f MB", l/1024 }'))" "$(verdict "$rss" "$limit")"
        rm -rf "$lib" "$work/copy_$shape"
    done
else
    row "Generation benchmarks" "skipped: this build has no \`generate\` command or example library" "" ""
fi

echo "== The window idle under Xvfb"
if [ "$(uname)" = Linux ] && command -v xvfb-run >/dev/null 2>&1; then
    for setup in first-run full; do
        if [ "$setup" = full ]; then
            # Sixteen series of 256 IPs: the change check's worst case on every tick.
            awk 'BEGIN {
                printf "[Config]\r\nPath=\"\"\r\nMCU=\"S10\"\r\n\r\n[MCU]\r\n"
                for (m = 10; m < 26; m++) printf "S%d=\"P%d\"\r\n", m, m
                for (m = 10; m < 26; m++) {
                    printf "\r\n[IP_list_S%d]\r\n", m
                    for (k = 0; k < 256; k++) printf "PERIPHERAL_%d=true,\"S%d;ZR7A1;ZR5A1;ZR5B1;ZR5C1\"\r\n", k, m
                }
            }' >"$work/full.ini"
            config=$work/full.ini
        else
            config=$cfg
        fi
        out=$(xvfb-run -a "$stats" idle 3 10 -- "$exe" --config "$config" 2>&1 | grep core_pct || true)
        pct=$(echo "$out" | sed -n 's/.*core_pct=\([0-9.]*\).*/\1/p')
        if [ -n "$pct" ]; then
            row "Window open and idle for 10 s under Xvfb ($setup configuration)" \
                "$(echo "$out" | sed -n 's/cpu_ms=\([0-9]*\) window_ms=\([0-9]*\) core_pct=\([0-9.]*\)/\1 ms CPU in \2 ms: \3% of one core/p')" \
                "< 1% of one core" "$(awk -v p="$pct" 'BEGIN { print (p < 1.0) ? "met" : "**missed**" }')"
        else
            row "Window idle ($setup configuration)" "not measured: the window did not stay open" "< 1% of one core" "**missed**"
        fi
    done
else
    row "Window idle" "skipped: needs Linux and xvfb-run" "" ""
fi

echo "== The terminal window: idle, and its first full screen against list"
if [ "$(uname -s)" = Linux ]; then
    if [ -n "${BENCH_QUICK:-}" ]; then tui_runs=5; else tui_runs=40; fi
    /usr/bin/python3 bench/tui-bench.py "$exe" examples/driver "$tui_runs" >>"$rows" ||
        echo "tui-bench: a target was missed (see bench/results.md)"
else
    row "Terminal window" "skipped: needs Linux" "" ""
fi

cpu=$(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | sed 's/.*: //')
mem=$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo 2>/dev/null)
os=$( (. /etc/os-release && echo "$PRETTY_NAME") 2>/dev/null || uname -s)
{
    echo "# Benchmark results"
    echo
    echo "Measured by \`./bench/run.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC'): $cpu, $(nproc) cores, $mem,"
    echo "$os, kernel $(uname -r); Release build. The machine is shared, so absolute times"
    echo "vary from run to run; the ratios are taken side by side within one run (mean ± standard"
    echo "deviation over the runs; ratios of the means, of the medians in brackets). Reproduce with"
    echo "\`./bench/run.sh\` (\`BENCH_QUICK=1 ./bench/run.sh\` for three runs of each). The libraries come"
    echo "from \`bench_make_library examples/driver DIR 50 short|blocks\`; the checks are timed after"
    echo "warm-up runs, in $rounds rounds of check and \`cat\` in turn (figures averaged over the rounds), so"
    echo "that a slow spell of the machine falls on both; each timed \`generate\` follows a switch of the"
    echo "configuration between two series."
    echo
    echo "| benchmark | measured | target | |"
    echo "|---|---|---|---|"
    cat "$rows"
    # Hand-written notes on the figures (what each change bought) stay below the table.
    if [ -f bench/notes.md ]; then
        echo
        cat bench/notes.md
    fi
} >bench/results.md
echo
cat bench/results.md
