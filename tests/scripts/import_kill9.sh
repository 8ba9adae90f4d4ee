#!/usr/bin/env bash
# An import lands whole or not at all: 12 rounds of kill -9 at random moments of an import of
# 1,000,000 cases, each followed by an export and a one-case import through the built program.
# After the kill the export must see the old cases, or the old ones followed by all the new
# (every other journal the kill leaves is rolled back by the program's own list instead);
# after both, TAXCASES must be a whole number of records and hold no journal. Half the rounds
# kill within the last quarter of the import's time, where it writes and commits. The sanitizer
# build, several times slower (an export above all), imports 15,000 cases.
# QUORVALE_KILL9_IMPORT_ROUNDS changes the number of rounds.
set -euo pipefail
source "$(dirname "$0")/fault_common.bash"
command -v python3 >/dev/null || skip "python3 is not installed"
rounds=${QUORVALE_KILL9_IMPORT_ROUNDS:-12}
count=1000000
{ ldd "$bin" 2>/dev/null | grep -q 'libasan\|libubsan'; } && count=15000
export QUORVALE_PASSWORD=OPENSAFE
cd "$work"

python3 - "$count" <<'PY'
import sys
n = int(sys.argv[1])
with open("new.csv", "w", newline="") as f:
    f.write("taxpayerName,filingStatus,wages,exemptionPersons\r\n")
    f.write("".join("NEW %d,2,%d,1\r\n" % (i, 1000 + i) for i in range(1, n + 1)))
with open("new.names", "w") as f:
    f.write("".join("NEW %d\n" % i for i in range(1, n + 1)))
PY
printf 'taxpayerName,filingStatus,wages,exemptionPersons\r\nOLD A,2,52000,1\r\nOLD B,1,61000,2\r\n' >old.csv
printf 'taxpayerName,filingStatus,wages,exemptionPersons\r\nONE MORE,2,1000,1\r\n' >one.csv
"$bin" import old.csv >/dev/null
cp TAXCASES base

# The names of the cases an export sees, one a line.
names() {
  "$bin" export --format csv >export.csv || fail "the export failed: status $?"
  tail -n +2 export.csv | cut -d, -f2 | tr -d '\r'
}

# How long a whole import takes here, for the moments of the kills.
cp base timing
start=$(date +%s%N)
"$bin" import new.csv --file timing >/dev/null
took=$((($(date +%s%N) - start) / 1000))  # microseconds
rm -f timing

old_kept=0 all_new=0 journals=0
for ((round = 1; round <= rounds; round++)); do
  names >before.names
  if ((round % 2)); then
    delay=$((RANDOM * 32768 + RANDOM))
    delay=$((delay % (took * 13 / 10 + 1)))
  else
    delay=$((took * 3 / 4 + (RANDOM * 32768 + RANDOM) % (took / 4 + 1)))
  fi
  "$bin" import new.csv >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [[ -e TAXCASES-journal ]]; then
    journals=$((journals + 1))
    # The program itself rolls it back too, before its list reads a record.
    if ((journals % 2)); then
      run "$work" "$START{F10}{Snap}" "$work/list-$round"
      shows "$work/list-$round" 1 "RECORDS ON FILE" " 1   OLD A" " 2   OLD B"
      [[ -e TAXCASES-journal ]] && fail "round $round: the program left the journal"
    fi
  fi

  names >after.names
  if cmp -s before.names after.names; then
    old_kept=$((old_kept + 1))
  elif cat before.names new.names | cmp -s - after.names; then
    all_new=$((all_new + 1))
  else
    fail "round $round (kill after ${delay} us): the export saw $(wc -l <after.names) cases, neither $(wc -l <before.names) nor $(($(wc -l <before.names) + count))"
  fi
  [[ -e TAXCASES-journal ]] && fail "round $round: the journal is still there after the export"
  (($(stat -c %s TAXCASES) % 128 == 0)) || fail "round $round: TAXCASES has $(stat -c %s TAXCASES) bytes"

  "$bin" import one.csv >/dev/null || fail "round $round: the one-case import failed"
  (($(stat -c %s TAXCASES) % 128 == 0)) || fail "round $round: TAXCASES has $(stat -c %s TAXCASES) bytes after the one-case import"
  names >last.names
  { cat after.names; echo "ONE MORE"; } | cmp -s - last.names || fail "round $round: the one-case import did not add one case at the end"
  # A file that took all the new cases starts afresh, so that it does not grow from round to round.
  (($(stat -c %s TAXCASES) > 64 * 1024 * 1024)) && cp base TAXCASES
done

# An import through the user's own link, killed while it writes, read through the link's
# target: the journal lies beside the file itself, not beside the link, so that a run on the
# file's own name rolls it back. Kills in the last quarter of the import's time until two of
# them left a journal (at most 10).
mkdir via
ln -s ../TAXCASES via/TAXCASES
cp base TAXCASES
linked=0
for ((attempt = 1; attempt <= 10 && linked < 2; attempt++)); do
  names >before.names
  delay=$((took * 3 / 4 + (RANDOM * 32768 + RANDOM) % (took / 4 + 1)))
  "$bin" import new.csv --file via/TAXCASES >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [[ -e via/TAXCASES-journal ]] && fail "through the link: the journal lies beside the link"
  [[ -e TAXCASES-journal ]] && linked=$((linked + 1))
  names >after.names
  cmp -s before.names after.names || cat before.names new.names | cmp -s - after.names ||
    fail "through the link (kill after ${delay} us): the export through the target saw $(wc -l <after.names) cases, neither $(wc -l <before.names) nor $(($(wc -l <before.names) + count))"
  [[ -e TAXCASES-journal ]] && fail "through the link: the journal is still there after the export"
  (($(stat -c %s TAXCASES) > 64 * 1024 * 1024)) && cp base TAXCASES
done
((linked > 0)) || echo "note: no kill through the link landed while the import wrote" >&2
echo "import kill -9: $rounds rounds, a whole import took ${took} us; old cases kept $old_kept, all new cases $all_new, a journal left by the kill $journals; through a link, $linked kills left a journal"
[[ $failures -eq 0 ]] || { echo "$failures check(s) failed" >&2; exit 1; }
