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
decodeAppend/layout 0.30
decodeText/identity 0.30
decodeAppend/identity 0.30
decodeText/mixed 0.08
decodeAppend/mixed 0.08
wrapLines/80 0.6
LineWrapper/80 0.6
decodeText/programHeap/layout 0.30
decodeText/programHeap/identity 0.30
decodeText/programHeap/mixed 0.08
wrapLines/programHeap/80 0.6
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
            name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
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

process_comparison() {
    local recode=$build/app/vexlora-recode
    local size=$((256 << 20))
    echo
    echo "== Whole process: vexlora-recode --layout upper versus tr with the same mapping, 256 MiB to /dev/null, best of 3"
    if [ ! -x "$recode" ]; then
        echo "skipped: $recode is not built"
        return
    fi
    local line
    line=$(sample_line)
    { yes "$line" || true; } | head -c "$size" >"$work/input.txt"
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

# The code page guess on real Russian text: Debian's fortunes-ru (installed by make.sh bench).
guess_benchmark() {
    echo
    echo "== Code page guess: fortunes-ru in samples of 32 characters and whole paragraphs, share read right"
    local fortunes=/usr/share/games/fortunes/ru
    if [ ! -d "$fortunes" ]; then
        echo "skipped: $fortunes is missing (apt-get install fortunes-ru)"
        return
    fi
    # The fortune files themselves, without their indexes and UTF-8 links.
    find "$fortunes" -type f ! -name '*.dat' -print0 | sort -z |
        xargs -0 "$build/bench/guess/guess_bench"
}

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) cores"
core_benchmark
process_comparison
guess_benchmark
"$(dirname "$0")/ui/run_window_bench.sh" "$build"
