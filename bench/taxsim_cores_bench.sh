#!/usr/bin/env bash
# taxsim on every core, on the benchmark's rows with every column filled (bench/taxsim_rows.py),
# timed with GNU time (elapsed, peak resident memory), the medians of three runs:
#   - one core (taskset to the last), --jobs 1, 1,000,000 rows;
#   - every core (the default --jobs), 10,000,000 rows, and its peak memory (goal: under 64 MB);
#   - two cores (taskset -c 0,1): --jobs 2 against --jobs 1 on 1,000,000 rows;
#   - --jobs 1 and --jobs 8 give the same bytes for the 1,000,000 rows.
#   bench/taxsim_cores_bench.sh [QUORVALE] [ROWS_BIG]      (ROWS_BIG default 10,000,000)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quorvale=${1:-$here/../build/quorvale}
big=${2:-10000000}
[[ -x /usr/bin/time ]] || { echo "needs GNU time: apt-get install -y time" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/taxsim_rows.py" "$big" > "$work/big.csv"
head -n 1000001 "$work/big.csv" > "$work/million.csv"
echo "$(nproc) processors; $big rows ($(du -h "$work/big.csv" | cut -f1)), 1,000,000 rows ($(du -h "$work/million.csv" | cut -f1))"

# median LABEL COMMAND...: three runs, the median elapsed time and the largest peak memory.
median() {
    local label=$1
    shift
    local times=() peak=0
    for run in 1 2 3; do
        /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null
        read -r seconds kb < "$work/time"
        times+=("$seconds")
        ((kb > peak)) && peak=$kb
    done
    local m
    m=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p)
    echo "$label: $m s (runs ${times[*]}), peak $((peak / 1024)) MB"
    last=$m
}
median "one core, --jobs 1, 1,000,000 rows" taskset -c "$(($(nproc) - 1))" \
    "$quorvale" taxsim --jobs 1 "$work/million.csv"
median "every core, $big rows" "$quorvale" taxsim "$work/big.csv"
median "two cores, --jobs 1, 1,000,000 rows" taskset -c 0,1 "$quorvale" taxsim --jobs 1 "$work/million.csv"
one=$last
median "two cores, --jobs 2, 1,000,000 rows" taskset -c 0,1 "$quorvale" taxsim --jobs 2 "$work/million.csv"
echo "two cores: --jobs 2 is $(awk -v a="$one" -v b="$last" 'BEGIN { printf "%.2f", a / b }')x --jobs 1"
"$quorvale" taxsim --jobs 1 "$work/million.csv" > "$work/one.csv"
"$quorvale" taxsim --jobs 8 "$work/million.csv" | cmp - "$work/one.csv"
echo "--jobs 1 and --jobs 8: the same $(wc -c < "$work/one.csv") bytes"
