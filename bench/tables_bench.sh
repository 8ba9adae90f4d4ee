#!/usr/bin/env bash
# quorvale tables on a large sample: N rows (default 10,000,000; every column of the TAXSIM
# form filled, bench/taxsim_rows.py's first million rows repeated, each with a weight) by
# decile under the 1991 rates (docs/examples/rates1991.json) on every core, then by AGI class,
# timed with GNU time. Goal: under 5 s and under 100 MB.
#   bench/tables_bench.sh [QUORVALE] [N]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quorvale=${1:-$here/../build/quorvale}
rows=${2:-10000000}
[[ -x /usr/bin/time ]] || { echo "needs GNU time: apt-get install -y time" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
block=$((rows < 1000000 ? rows : 1000000))
python3 "$here/taxsim_rows.py" "$block" |
    awk -F, 'NR == 1 { print $0 ",weight"; next } { print $0 "," (1 + NR % 7) * 0.5 }' \
    > "$work/block.csv"
{
    cat "$work/block.csv"
    for ((done = block; done < rows; done += block)); do tail -n +2 "$work/block.csv"; done
} > "$work/rows.csv"
echo "$(nproc) cores; input: $(($(wc -l < "$work/rows.csv") - 1)) rows, $(du -h "$work/rows.csv" | cut -f1)"
for by in decile agi; do
    for run in 1 2 3; do
        TMPDIR=$work /usr/bin/time -f "$by run $run: %e s elapsed, %U s user, %S s system, %M KB peak resident" \
            "$quorvale" tables --reform "$here/../docs/examples/rates1991.json" --weight weight \
            --by $by "$work/rows.csv" > "$work/table.txt"
    done
done
tail -n 3 "$work/table.txt"
