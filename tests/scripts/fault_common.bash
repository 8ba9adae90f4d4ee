# Shared by the fault_*.sh tests (sourced, not run): a scratch folder, the keys that take a new
# case to page 4, and readers of snapshots and of TAXCASES.
#
# Every fault test drives the built program headless, puts a fault in the way of the case file or
# the printer, and checks three things: the screen says what failed, the case in memory
# survives (the user goes on and it is saved or printed once the fault is gone), and TAXCASES
# holds whole records only, each as it was or as the save wrote it. Each test prints one line per
# fault for the table in docs/reliability.md: "fault | what the user sees | what is kept".

bin=${1:?usage: fault_*.sh path/to/quorvale}
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
tools=$(dirname "$bin")
work=$(mktemp -d /tmp/quorvale-fault.XXXXXX)
chmod 755 "$work"
failures=0
cleanups=()
cleanup() {
  local i
  for ((i = ${#cleanups[@]} - 1; i >= 0; i--)); do eval "${cleanups[i]}" || true; done
  rm -rf "$work"
}
trap cleanup EXIT

skip() { echo "SKIPPED: $*" >&2; exit 77; }
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
rows=()
row() { rows+=("$(printf '| %s | %s | %s |' "$1" "$2" "$3")"); }
# The table rows of the faults checked, once every check passed.
finish() {
  [[ $failures -eq 0 ]] || { echo "$failures check(s) failed" >&2; exit 1; }
  printf '%s\n' "${rows[@]}"
}

clock=(--clock 1991-03-15T13:05:00)
# Title, password prompt, set-up with the default word, its confirmation: then the program starts
# again at its title.
SETUP='{Enter}{Enter}{Enter} '
# Title and password prompt of a file that has its password.
START='{Enter}{Enter}'
# A new single filer with wages of 52,000 and one person, up to the end of page 4.
CASE='JOHN DOE{Enter}123456789{Enter}{F1}2NNx52000{Enter}{Enter}{Enter}{Enter}{Enter}{F1}{Enter}{F1}N{F1}1{Enter}'

# run DIR KEYS SNAPSHOTS [OPTION...]: the program headless in DIR, its output kept beside; the
# command in the array `runner` (another user, a seccomp filter) goes in front of it.
runner=()
run() {
  local dir=$1 keys=$2 snaps=$3
  shift 3
  printf '%s' "$keys" >"$snaps.keys"
  (cd "$dir" && "${runner[@]}" "$bin" "${clock[@]}" --keys "$snaps.keys" --snapshots "$snaps" "$@") \
    >"$snaps.out" 2>"$snaps.err" || fail "$snaps: exit status $? ($(cat "$snaps.err"))"
}

# repeat TEXT N
repeat() { local out="" i; for ((i = 0; i < $2; i++)); do out+=$1; done; printf '%s' "$out"; }

# make_case_file DIR N: TAXCASES with its password record and N saves of the case.
make_case_file() {
  local runner=()
  rm -f "$1/TAXCASES"
  run "$1" "$SETUP$START$CASE$(repeat '{F6}' "$2")" "$work/make-$$-$RANDOM"
  [[ $(stat -c %s "$1/TAXCASES") -eq $((128 * ($2 + 1))) ]] || fail "make_case_file $1 $2"
}

# screen SNAPSHOTS N: the text of snapshot N (counted from 1; 0 is the last).
screen() {
  python3 - "$1" "$2" <<'PY'
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
n = int(sys.argv[2])
snap = json.loads(lines[n - 1] if n > 0 else lines[-1])
print("\n".join(snap["text"]))
PY
}

# shows SNAPSHOTS N TEXT...: every text stands in snapshot N.
shows() {
  local snaps=$1 n=$2 text
  shift 2
  local shown
  shown=$(screen "$snaps" "$n")
  for text in "$@"; do
    if [[ "$shown" != *"$text"* ]]; then
      fail "$snaps snapshot $n does not show '$text'; it shows:"
      echo "$shown" >&2
    fi
  done
}

# records_whole FILE REFERENCE...: FILE is a whole number of records and each record is one of
# the records of the REFERENCE files (as they were, or as a save writes the case).
records_whole() {
  python3 - "$@" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
known = set()
for ref in sys.argv[2:]:
    r = open(ref, "rb").read()
    known.update(r[i:i + 128] for i in range(0, len(r), 128))
if len(data) % 128:
    sys.exit("%s is %d bytes: a torn record" % (sys.argv[1], len(data)))
for i in range(0, len(data), 128):
    if data[i:i + 128] not in known:
        sys.exit("%s: record %d is neither as it was nor as the save wrote it" % (sys.argv[1], i // 128 + 1))
PY
}

# The reference file: the password record and two saves of the case. Its record 2 is the record
# any save of the case writes (the clock is fixed).
mkdir -p "$work/ref"
make_case_file "$work/ref" 2
head -c 256 "$work/ref/TAXCASES" | tail -c 128 >"$work/case.record"
