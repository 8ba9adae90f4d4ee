#!/usr/bin/env bash
# The batch calculator's speed and memory: N rows (default 1,000,000, every column in use)
# through `quorvale taxsim` on one core (ARGS=--single times the screens' precision), timed with GNU time. Goal: under 1 s and under 20 MB.
#   bench/taxsim_bench.sh [QUORVALE] [N]     (CORE=n picks the core, default the last one)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quorvale=${1:-$here/../build/quorvale}
rows=${2:-1000000}
core=${CORE:-$(($(nproc) - 1))}
[[ -x /usr/bin/time ]] || { echo "needs GNU time: apt-get install -y time" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/taxsim_rows.py" "$rows" > "$work/rows.csv"
echo "core $core; input: $rows rows, $(du -h "$work/rows.csv" | cut -f1)"
for run in 1 2 3; do
    /usr/bin/time -f "run $run: %e s elapsed, %U s user, %S s system, %M KB peak resident" \
        taskset -c "$core" "$quorvale" taxsim ${ARGS:-} "$work/rows.csv" > "$work/out.csv"
done
echo "output: $(($(wc -l < "$work/out.csv") - 2)) rows"
