#!/usr/bin/env bash
# Runs the benchmarks of a build made with -DVEXLORA_BENCH=ON and prints each
# figure as a ratio to memcpy on the same buffer, in the same run:
#   bench/run.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: bench/run.sh BUILD_DIR}
build=$(cd "$build" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name  target ratio to memcpy (the ratios the decoding core is held to)
core_targets() {
    cat <<'TARGETS'
decodeText/layout 0.30
decodeText/reused/layout 0.30
decodeText/reused/identity 0.30
decodeText/reused/mixed 0.25
decodeText/reused/translit 0.25
decodeAppend/layout 0.30
decodeText/identity 0.30
decodeAppend/identity 0.30
decodeText/mixed 0.08
decodeAppend/mixed 0.25
wrapLines/80 0.6
LineWrapper/80 0.6
decodeAppend/translit 0.25
TARGETS
}

core_benchmark() {
    echo "== Core: 64 MiB of mixed Windows-1251 text, median of 5 runs"
    "$build/bench/core_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_out="$work/core.csv" --benchmark_out_format=csv >/dev/null
    core_targets >"$work/targets"
    # The CSV rows that matter: "name_median",...,bytes_per_second in column 6.
    awk -F, -v targets="$work/targets" '
        BEGIN { while ((getline line < targets) > 0) { split(line, t, " "); target[t[1]] = t[2] } }
        $1 ~ /_median"$/ {
            name = $1; gsub(/"/, "", name); sub(/_median$/, "", name); sub(/\/real_time$/, "", name)
            order[++count] = name; rate[name] = $6
        }
        END {
            base = rate["memcpy"]
            printf "%-28s %12s %9s %8s\n", "benchmark", "MB/s", "x memcpy", "target"
            for (i = 1; i <= count; ++i) {
                name = order[i]; ratio = rate[name] / base
                verdict = ""
                if (name in target)
                    verdict = sprintf("%s %s", target[name], ratio >= target[name] ? "met" : "MISSED")
                printf "%-28s %12.0f %9.3f   %s\n", name, rate[name] / 1e6, ratio, verdict
            }
        }' "$work/core.csv"
}

# Mixed Russian and English text in lines ending CR LF, as Windows-1251 bytes.
sample_line() {
    printf '%s\r' "Съешь же ещё этих мягких французских булок, да выпей чаю. The quick brown fox, 1251 (Ёж)." |
        iconv -f UTF-8 -t WINDOWS-1251
}

# Wall time in seconds and peak resident memory in KiB of one command, stdout to /dev/null.
measure() {
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null
    end=$(date +%s%N)
    echo "$(((end - start) / 1000000)) $(tail -n 1 "$work/rss")"
}

octal_escapes() {
    od -An -v -to1 | tr -s ' \n' '\n\n' | awk 'NF { printf "\\%s", $1 }'
}

recode=$build/app/vexlora-recode

# The 256 MiB inputs of the whole-process figures, as Windows-1251 and as UTF-8.
make_inputs() {
    local line
    line=$(sample_line)
    { yes "$line" || true; } | head -c $((256 << 20)) >"$work/input.txt"
    iconv -f WINDOWS-1251 -t UTF-8 "$work/input.txt" >"$work/input-utf8.txt"
}

process_comparison() {
    echo
    echo "== Whole process: vexlora-recode --layout upper versus tr with the same mapping, 256 MiB to /dev/null, best of 3"
    local all="$work/all_bytes"
    for b in $(seq 0 255); do printf "\\$(printf %03o "$b")"; done >"$all"
    local from to
    from=$(octal_escapes <"$all")
    to=$("$recode" --layout upper "$all" | octal_escapes)
    if [ "$(printf '%s' "$to" | tr -cd '\\' | wc -c)" -ne 256 ]; then
        echo "the layout set does not map every byte to one byte; no tr equivalent" >&2
        return 1
    fi
    if ! cmp -s <("$recode" --layout upper "$work/input.txt") <(tr "$from" "$to" <"$work/input.txt"); then
        echo "vexlora-recode and tr disagree on the sample" >&2
        return 1
    fi
    local best_recode=999999 best_tr=999999 rss_recode=0 rss_tr=0 ms kib
    for _ in 1 2 3; do
        read -r ms kib < <(measure "$recode" --layout upper "$work/input.txt")
        ((ms < best_recode)) && best_recode=$ms
        ((kib > rss_recode)) && rss_recode=$kib
        read -r ms kib < <(measure tr "$from" "$to" <"$work/input.txt")
        ((ms < best_tr)) && best_tr=$ms
        ((kib > rss_tr)) && rss_tr=$kib
    done
    awk -v mib=256 -v r="$best_recode" -v t="$best_tr" -v rr="$rss_recode" -v rt="$rss_tr" 'BEGIN {
        printf "%-16s %8s %10s %14s\n", "program", "ms", "MB/s", "peak RSS MiB"
        printf "%-16s %8d %10.0f %14.1f\n", "vexlora-recode", r, mib * 1048576 / 1e6 / (r / 1e3), rr / 1024
        printf "%-16s %8d %10.0f %14.1f\n", "tr", t, mib * 1048576 / 1e6 / (t / 1e3), rt / 1024
        printf "throughput x tr: %.2f (target 2: %s); peak RSS %.1f MiB (target 32: %s)\n",
            t / r, (t / r >= 2) ? "met" : "MISSED", rr / 1024, (rr / 1024 <= 32) ? "met" : "MISSED"
    }'
}

# Wall times in ms of RUNS runs of a command, stdout to /dev/null, one per line, sorted.
wall_times() {
    local runs=$1 start end
    shift
    for ((r = 0; r < runs; ++r)); do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        echo $(((end - start) / 1000000))
    done | sort -n
}

# "median min max" of sorted numbers on standard input.
median_spread() {
    awk '{ v[NR] = $1 } END { printf "%d %d %d\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

# Runs each NAME's command of the caller's associative array `commands` RUNS times, every
# command in turn so that the load on the machine falls on all alike, and sets the caller's
# `stats[NAME]` to "median min max" of its wall times in ms:
#   time_in_turn RUNS NAME...
time_in_turn() {
    local runs=$1 name r
    shift
    local -A times=()
    for ((r = 0; r < runs; ++r)); do
        for name in "$@"; do
            # shellcheck disable=SC2086
            times[$name]+="$(wall_times 1 ${commands[$name]}) "
        done
    done
    for name in "$@"; do
        stats[$name]=$(tr ' ' '\n' <<<"${times[$name]}" | sed '/^$/d' | sort -n | median_spread)
    done
}

# One figure: NAME, KIND and GOAL (max: at most GOAL times the reference's time; min: at
# least GOAL times as fast as the reference; none: no goal), then "median min max" of the
# reference and of the command; prints the medians, spreads and the verdict.
report_ratio() {
    local name=$1 kind=$2 goal=$3 reference=$4 times=$5
    read -r median low high <<<"$times"
    read -r ref_median ref_low ref_high <<<"$reference"
    awk -v n="$name" -v k="$kind" -v g="$goal" -v m="$median" -v lo="$low" -v hi="$high" \
        -v r="$ref_median" -v rlo="$ref_low" -v rhi="$ref_high" 'BEGIN {
        ratio = m / r
        if (k == "max") verdict = ratio <= g ? ", met" : ", MISSED"
        else if (k == "min") verdict = r / m >= g ? ", met" : ", MISSED"
        else verdict = ""
        if (k == "min") shown = sprintf("%.2fx faster (goal at least %s)", r / m, g)
        else if (k == "max") shown = sprintf("%.2fx the time (goal at most %s)", ratio, g)
        else shown = sprintf("%.2fx the time", ratio)
        printf "%-34s %6d ms (%d..%d) against %6d ms (%d..%d): %s%s\n", n, m, lo, hi, r, rlo, rhi, shown, verdict
    }'
}

# The stages the recoder adds to the plain recode of the same input, each against it, and
# the UTF-8 conversions against iconv doing the same; medians of RUNS runs, every command
# run in turn so that the load on the machine falls on all alike.
stage_costs() {
    local runs=7
    echo
    echo "== Whole process: stages against the plain recode, UTF-8 against iconv, 256 MiB to /dev/null, median (min..max) of $runs"
    local in=$work/input.txt in8=$work/input-utf8.txt
    local separate=no
    "$recode" --help | grep -q -- '--to-utf8' && separate=yes
    # Outputs checked once against the tools that do the same.
    if [[ $separate == yes ]]; then
        cmp -s <("$recode" --to-utf8 "$in") <(iconv -f WINDOWS-1251 -t UTF-8 "$in") ||
            { echo "--to-utf8 output differs from iconv" >&2; return 1; }
        cmp -s <("$recode" --from-utf8 "$in8") <(iconv -f UTF-8 -t WINDOWS-1251 "$in8") ||
            { echo "--from-utf8 output differs from iconv" >&2; return 1; }
    else
        cmp -s <("$recode" --utf8 "$in8") "$in8" ||
            { echo "--utf8 with the Identity set changed the UTF-8 text" >&2; return 1; }
    fi
    local translit=$build/packaging/charsets/translit-icao.charset
    local names=(plain caps-sentences caps-words width-80 iconv-to iconv-from)
    local -A commands=(
        [plain]="$recode $in"
        [caps-sentences]="$recode --caps sentences $in"
        [caps-words]="$recode --caps words $in"
        [width-80]="$recode --width 80 $in"
        [iconv-to]="iconv -f WINDOWS-1251 -t UTF-8 $in"
        [iconv-from]="iconv -f UTF-8 -t WINDOWS-1251 $in8"
    )
    if [[ $separate == yes ]]; then
        names+=(to-utf8 from-utf8)
        commands[to-utf8]="$recode --to-utf8 $in"
        commands[from-utf8]="$recode --from-utf8 $in8"
    else
        names+=(utf8-both)
        commands[utf8-both]="$recode --utf8 $in8"
    fi
    if [[ -f $translit ]]; then
        names+=(translit)
        commands[translit]="$recode --charset $translit $in"
    fi
    local -A stats=()
    time_in_turn "$runs" "${names[@]}"
    report_ratio "--caps sentences / plain" max 1.5 "${stats[plain]}" "${stats[caps-sentences]}"
    report_ratio "--caps words / plain" max 1.5 "${stats[plain]}" "${stats[caps-words]}"
    report_ratio "--width 80 / plain" max 1.2 "${stats[plain]}" "${stats[width-80]}"
    if [[ $separate == yes ]]; then
        report_ratio "--to-utf8 against iconv" min 2 "${stats[iconv-to]}" "${stats[to-utf8]}"
        report_ratio "--from-utf8 against iconv" min 2 "${stats[iconv-from]}" "${stats[from-utf8]}"
    else
        # --utf8 converts both ways: against the two iconv runs it replaces.
        local both
        read -r m1 lo1 hi1 <<<"${stats[iconv-to]}"
        read -r m2 lo2 hi2 <<<"${stats[iconv-from]}"
        both="$((m1 + m2)) $((lo1 + lo2)) $((hi1 + hi2))"
        report_ratio "--utf8 against both iconv runs" min 2 "$both" "${stats[utf8-both]}"
        echo "  iconv to UTF-8 ${stats[iconv-to]% * *} ms, from UTF-8 ${stats[iconv-from]% * *} ms (medians)"
    fi
    if [[ -n ${stats[translit]:-} ]]; then
        report_ratio "translit-icao.charset / plain" none - "${stats[plain]}" "${stats[translit]}"
    fi
}

# The guess reads a bounded prefix: --guess on the whole 256 MiB against its goal of 50 ms, in
# KOI8-R and as Windows-1251 text shown as CP866 and saved, where a "?" stands for every
# capital and every "щ", "ы" and "ю", and --codepage auto against naming the page, in KOI8-R
# and in UTF-8; every command in turn.
guess_costs() {
    local runs=7
    echo
    echo "== Whole process: the guess on 256 MiB to /dev/null, median (min..max) of $runs"
    local koi8=$work/input-koi8.txt in8=$work/input-utf8.txt lossy=$work/input-lossy.txt
    iconv -f WINDOWS-1251 -t KOI8-R "$work/input.txt" >"$koi8"
    # Read as CP866, Windows-1251 bytes give what a save of them shown as CP866 would.
    "$recode" --codepage CP866 "$work/input.txt" >"$lossy" 2>/dev/null
    cmp -s <("$recode" --codepage auto "$koi8") <("$recode" --codepage KOI8-R "$koi8") ||
        { echo "--codepage auto and --codepage KOI8-R differ on KOI8-R text" >&2; return 1; }
    cmp -s <("$recode" --codepage auto "$in8") <("$recode" --from-utf8 "$in8") ||
        { echo "--codepage auto and --from-utf8 differ on UTF-8 text" >&2; return 1; }
    local names=(guess guess-lossy auto-koi8 named-koi8 auto-utf8 named-utf8)
    local -A commands=(
        [guess]="$recode --guess $koi8"
        [guess-lossy]="$recode --guess $lossy"
        [auto-koi8]="$recode --codepage auto $koi8"
        [named-koi8]="$recode --codepage KOI8-R $koi8"
        [auto-utf8]="$recode --codepage auto $in8"
        [named-utf8]="$recode --from-utf8 $in8"
    )
    local -A stats=()
    time_in_turn "$runs" "${names[@]}"
    local name
    local -A labels=([guess]=--guess [guess-lossy]="--guess, letters lost")
    for name in guess guess-lossy; do
        read -r median low high <<<"${stats[$name]}"
        printf '%-34s %6d ms (%d..%d): goal at most 50 ms, %s\n' "${labels[$name]}" "$median" \
            "$low" "$high" "$( ((median <= 50)) && echo met || echo MISSED)"
    done
    report_ratio "--codepage auto / KOI8-R" max 1.2 "${stats[named-koi8]}" "${stats[auto-koi8]}"
    report_ratio "--codepage auto / --from-utf8" max 1.2 "${stats[named-utf8]}" "${stats[auto-utf8]}"
}

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
core_benchmark
if [[ -x $recode ]]; then
    make_inputs
    process_comparison
    stage_costs
    guess_costs
else
    echo "skipped the whole-process figures: $recode is not built"
fi

# Every language and garbling kind, beside uchardet, chardet and charset-normalizer.
echo
echo "== Code page guess: LibreOffice's Calc, Writer and Impress translations and fortunes-ru, share given back right"
/usr/bin/python3 "$(dirname "$0")/guess/garbling_bench.py" "$recode" 300
"$(dirname "$0")/ui/run_window_bench.sh" "$build"
