#!/usr/bin/env bash
# taxsim on many threads: 200,000 rows with every column filled give the same bytes on 1, 2 and
# 8 threads, from a file and from a pipe; a bad row late in the input stops the run with the
# same message and the same rows before it on any number of threads; nothing goes to standard
# error when it is not a terminal; memory stays under 64 MB when the output is many times the
# input, and a bad row after a chunk cut at its most output keeps its number and line.
set -euo pipefail
quorvale=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# refused_alike FILE EXPECTED: on 1 and 8 threads the run ends with status 2 and the message
# EXPECTED, and writes the same rows before it (left in $work/out-1.csv).
refused_alike() {
    local jobs status
    for jobs in 1 8; do
        status=0
        "$quorvale" taxsim --jobs "$jobs" "$1" > "$work/out-$jobs.csv" 2> "$work/err" || status=$?
        [[ $status -eq 2 && $(cat "$work/err") == "$2" ]] ||
            { echo "$1, --jobs $jobs: status $status, $(cat "$work/err")" >&2; exit 1; }
    done
    cmp "$work/out-1.csv" "$work/out-8.csv"
}
python3 "$here/../../bench/taxsim_rows.py" 200000 > "$work/rows.csv"
"$quorvale" taxsim --jobs 1 "$work/rows.csv" > "$work/one.csv"
[[ $(wc -l < "$work/one.csv") -eq 200002 ]] || { echo "one thread: not every row" >&2; exit 1; }
for jobs in 2 8; do
    "$quorvale" taxsim --jobs "$jobs" "$work/rows.csv" > "$work/many.csv" 2> "$work/err"
    cmp "$work/one.csv" "$work/many.csv"
    [[ ! -s $work/err ]] || { echo "--jobs $jobs wrote to standard error" >&2; exit 1; }
done
"$quorvale" taxsim --jobs 8 < "$work/rows.csv" | cmp "$work/one.csv" -
# The default is every processor.
"$quorvale" taxsim "$work/rows.csv" | cmp "$work/one.csv" -

# Row 150,000 has the year 1991.
awk 'NR == 150001 { sub(/,1990,/, ",1991,") } 1' "$work/rows.csv" > "$work/bad.csv"
refused_alike "$work/bad.csv" "quorvale taxsim: row 150000 (taxsimid 150000, line 150001), column year: 1991: only the year 1990 is computed"
head -n 150001 "$work/one.csv" | cmp - "$work/out-1.csv"

for bad in 0 x 1.5 -2 1025; do
    status=0
    "$quorvale" taxsim --jobs "$bad" "$work/rows.csv" > /dev/null 2> "$work/err" || status=$?
    [[ $status -eq 2 ]] && grep -q -- "--jobs" "$work/err" || { echo "--jobs $bad accepted" >&2; exit 1; }
done
# Memory stays bounded when the output is many times the input: rows of three short fields
# each give a line of 48 columns (30 times their bytes), and the text report of idtl 5 some 25
# times; the chunks are cut to fit, on 8 threads as on one.
{
    echo "year,mstat,idtl"
    python3 -c "import sys; sys.stdout.write('1990,1,2\n' * 2000000)"
} > "$work/short.csv"
{
    echo "taxsimid,year,mstat,pwages,idtl"
    python3 -c "import sys; sys.stdout.write(''.join(f'{i},1990,1,{i % 90000},5\n' for i in range(1, 40001)))"
} > "$work/report.csv"
most=$((64 * 1024))
# Under AddressSanitizer freed memory waits in its quarantine (256 MB) and counts as resident:
# the bytes are checked there, not the peak.
if ldd "$quorvale" 2>/dev/null | grep -q 'libasan'; then
    echo "note: sanitizer build: the peak memory is not checked" >&2
    most=$((1 << 40))
fi
for input in short report; do
    for jobs in 1 8; do
        /usr/bin/time -f "%M" -o "$work/peak" "$quorvale" taxsim --jobs "$jobs" "$work/$input.csv" \
            > "$work/out-$jobs.csv"
        kb=$(tail -n 1 "$work/peak")
        ((kb < most)) || { echo "$input, --jobs $jobs: peak $kb KB" >&2; exit 1; }
    done
    cmp "$work/out-1.csv" "$work/out-8.csv"
done
mv "$work/out-1.csv" "$work/report-good.txt"
# A bad row after the rows of a chunk have been cut at the most output: its number and line
# as without the cut, the rows before it written.
awk 'NR == 30001 { sub(/,1990,/, ",1991,") } 1' "$work/report.csv" > "$work/bad-report.csv"
refused_alike "$work/bad-report.csv" "quorvale taxsim: row 30000 (taxsimid 30000, line 30001), column year: 1991: only the year 1990 is computed"
# The reports of the 29,999 rows before it, as the run without the bad row wrote them.
[[ $(grep -c "Record ID:" "$work/out-1.csv") -eq $((2 * 29999)) ]] || { echo "not every report" >&2; exit 1; }
head -c "$(wc -c < "$work/out-1.csv")" "$work/report-good.txt" | cmp - "$work/out-1.csv"
# Long quoted fields after rows whose output is many times their input, so that they are read
# in many small blocks: each record is cut whole, and a bad row after them (line ends within its
# quotes) keeps its number and line.
python3 - "$work/quoted.csv" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write("year,mstat,idtl,note\n")
    for _ in range(20):
        f.write("1990,1,5,0\n" * 50)
        f.write('1990,1,5,"' + "0" * 200000 + '"\n')
    # A last record of many lines within its quotes, read over many blocks.
    f.write('1990,1,5,"' + ("0" * 3000 + "\n") * 100 + '"\n')
PY
refused_alike "$work/quoted.csv" "quorvale taxsim: row 1021 (line 1022), column note: \"0000000000000000000000000000000000000000...\" is not a number"
[[ $(grep -c "Record ID:" "$work/out-1.csv") -eq $((2 * 1020)) ]] ||
    { echo "long quoted fields: not every report" >&2; exit 1; }

if ((most < 1 << 40)); then
    echo "same bytes on 1, 2 and 8 threads; memory under 64 MB"
else
    echo "same bytes on 1, 2 and 8 threads"
fi
