#!/usr/bin/env bash
# The case store's whole commands on N cases (default 1,000,000), timed with GNU time: import
# (CSV, JSON), export (JSON, CSV) and the case list (F10) paged to its end with the last case
# then called up, each the median of three runs with the peak memory of the last.
# Goals: each import and export under 1 s and 64 MB; the list under 1.2 s.
#   bench/case_store_bench.sh [QUORVALE] [N]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quorvale=$(realpath "${1:-$here/../build/quorvale}")
cases=${2:-1000000}
[[ -x /usr/bin/time ]] || { echo "needs GNU time: apt-get install -y time" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export QUORVALE_PASSWORD=OPENSAFE
python3 "$here/case_rows.py" "$cases" > cases.csv
"$quorvale" import --file seed cases.csv > /dev/null
"$quorvale" export --file seed --format json --output cases.json
echo "$(nproc) cores (load $(cut -d' ' -f1-3 /proc/loadavg)); $cases cases: CSV $(du -h cases.csv | cut -f1), JSON $(du -h cases.json | cut -f1)"

# The list shows 38 cases a screen; a key after each full screen, then the name prompt (F2)
# and the last case's number.
python3 - "$cases" > list.keys <<'PY'
import sys
n = int(sys.argv[1])
sys.stdout.write("{Enter}{Enter}{F10}" + " " * (n // 38) + "{F2}%d{Enter}" % n)
PY

# time_it LABEL SETUP COMMAND...: three runs, SETUP before each; the median time and last peak.
time_it() {
    local label=$1 setup=$2
    shift 2
    local times=() peak=0
    for run in 1 2 3; do
        eval "$setup"
        /usr/bin/time -f "%e %M" -o t.txt "$@" > out.txt
        read -r secs kb < t.txt
        times+=("$secs")
        peak=$kb
    done
    local median
    median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p)
    printf '%-22s %6s s   %7d KB peak   (runs: %s)\n' "$label" "$median" "$peak" "${times[*]}"
}

time_it "import csv" "rm -f TAXCASES" "$quorvale" import cases.csv
time_it "import json" "rm -f TAXCASES" "$quorvale" import cases.json
time_it "export json" ":" "$quorvale" export --format json --output out.json
time_it "export csv" ":" "$quorvale" export --format csv --output out.csv
cmp -s out.json cases.json || echo "note: the export differs from the seed's export" >&2
# JSON through a pipe: the stream reader alone (a pipe cannot be read a second time).
time_it "import json (pipe)" "rm -f TAXCASES" sh -c 'cat cases.json | "$0" import -' "$quorvale"
time_it "list (F10) to the end" ":" "$quorvale" --keys list.keys --snapshots list.snap
python3 - "$cases" list.snap <<'PY'
import json, sys
last = [json.loads(l) for l in open(sys.argv[2])][-1]
shown = "".join(last["text"])
want = "TAXPAYER NUMBER %s" % sys.argv[1]
print("last snapshot shows %s: %s" % (want, "yes" if want in shown else "NO"))
PY
