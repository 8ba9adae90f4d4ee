#!/usr/bin/env bash
# The tools' inputs are bounded, through the built program: `import /dev/zero` and
# `taxsim - </dev/zero` end with status 2 naming the line under `ulimit -v` of 1 GiB; a line of
# 300 MB, and a JSON case of 3 MB, are refused using less than 200 MiB; an import that would pass
# the record limit (a sparse file at the edge) or goes onto a 5-byte file is refused with the file
# unchanged; an input that shrinks while it is read ends without a signal and leaves the case
# file as it was unless the import succeeded; `whatif --step 1e-17` is a usage error.
set -euo pipefail
source "$(dirname "$0")/fault_common.bash"
command -v python3 >/dev/null || skip "python3 is not installed"
export QUORVALE_PASSWORD=OPENSAFE
cd "$work"
header='taxpayerName,filingStatus,wages,exemptionPersons\r\n'
printf "${header}JOHN DOE,2,52000,1\r\n" >one.csv
printf "${header}A,2,1,1\r\nB,2,2,1\r\n" >two.csv
"$bin" import one.csv >/dev/null
# The sanitizers reserve terabytes of address space: the ulimit applies to the normal build only.
sanitized=0
{ ldd "$bin" 2>/dev/null | grep -q 'libasan\|libubsan'; } && sanitized=1

# --- endless input -----------------------------------------------------------------------
before=$(md5sum <TAXCASES)
for cmd in "import /dev/zero" "taxsim -"; do
  status=0
  # shellcheck disable=SC2086
  (((sanitized)) || ulimit -v 1048576; timeout 60 "$bin" $cmd </dev/zero >/dev/null 2>err.txt) || status=$?
  [[ $status -eq 2 ]] || fail "quorvale $cmd </dev/zero: status $status ($(cat err.txt))"
  grep -q "line 1: the line is longer than 1 MiB" err.txt || fail "quorvale $cmd </dev/zero: $(cat err.txt)"
done
[[ $(md5sum <TAXCASES) == "$before" ]] || fail "import /dev/zero changed TAXCASES"

# --- a 300 MB line, a 3 MB case: refused in bounded memory ----------------------------------
python3 -c 'import sys; sys.stdout.write("{\"format\": \"quorvale-cases\", \"version\": 1, \"cases\": [{\"taxpayerName\": \"" + "A" * 3000000 + "\"}]}")' >big-case.json
# peak COMMAND...: runs it and prints its status and its peak resident size in MiB.
peak() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys
status = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=open("err.txt", "w")).returncode
print(status, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024)
PY
}
for cmd in "import -" "taxsim -"; do
  # shellcheck disable=SC2086
  read -r status mib < <(peak sh -c "head -c 300000000 /dev/zero | tr '\\0' a | '$bin' $cmd")
  [[ $status -eq 2 ]] || fail "a 300 MB line into quorvale $cmd: status $status ($(cat err.txt))"
  grep -q "line 1: the line is longer than 1 MiB" err.txt || fail "a 300 MB line: $(cat err.txt)"
  ((mib < 200)) || fail "a 300 MB line into quorvale $cmd took $mib MiB"
  echo "a 300 MB line into quorvale $cmd: status $status, peak $mib MiB"
done
read -r status mib < <(peak "$bin" import big-case.json)
[[ $status -eq 2 ]] || fail "a 3 MB case: status $status"
grep -q "case 1 is longer than 1 MiB" err.txt || fail "a 3 MB case: $(cat err.txt)"
((mib < 200)) || fail "a 3 MB case took $mib MiB"
[[ $(md5sum <TAXCASES) == "$before" ]] || fail "a refused import changed TAXCASES"

# --- the record limit and a file that is not a case file -------------------------------------
mkdir edge
head -c 128 TAXCASES >edge/TAXCASES
truncate -s $((128 * 2147483645)) edge/TAXCASES  # one record short of the limit, sparse
status=0
"$bin" import two.csv --file edge/TAXCASES >/dev/null 2>err.txt || status=$?
[[ $status -eq 1 ]] || fail "an import past the record limit: status $status"
grep -q "edge/TAXCASES cannot take 2 more records: it holds 2,147,483,645 of at most 2,147,483,646; nothing was imported" err.txt ||
  fail "an import past the record limit: $(cat err.txt)"
[[ $(stat -c %s edge/TAXCASES) -eq $((128 * 2147483645)) ]] || fail "the refused import wrote"
"$bin" import one.csv --file edge/TAXCASES >/dev/null || fail "the last record did not fit"
[[ $(stat -c %s edge/TAXCASES) -eq $((128 * 2147483646)) ]] || fail "the last record is not there"
rm -rf edge

mkdir short
printf 'hello' >short/TAXCASES
status=0
"$bin" import one.csv --file short/TAXCASES >/dev/null 2>err.txt || status=$?
[[ $status -eq 1 ]] || fail "an import onto a 5-byte file: status $status"
grep -q "short/TAXCASES is not a case file (only 5 bytes); it is left as it is" err.txt ||
  fail "an import onto a 5-byte file: $(cat err.txt)"
[[ $(cat short/TAXCASES) == hello ]] || fail "the 5-byte file changed"

# --- an input that shrinks while it is read --------------------------------------------------
python3 - <<'PY'
with open("shrinking.csv", "w", newline="") as f:
    f.write("taxpayerName,filingStatus,wages,exemptionPersons\r\n")
    f.write("".join("NEW %d,2,%d,1\r\n" % (i, 1000 + i) for i in range(1, 2000001)))
PY
cp shrinking.csv whole.csv
for delay in 0.02 0.05 0.1 0.2; do
  cp whole.csv shrinking.csv
  before=$(md5sum <TAXCASES)
  # Cut mid-row: the last row has too few fields, whenever the cut comes.
  (sleep "$delay"; truncate -s 1000033 shrinking.csv) &
  status=0
  "$bin" import shrinking.csv >/dev/null 2>err.txt || status=$?
  wait
  ((status < 128)) || fail "an input shrinking after $delay s: killed by signal $((status - 128))"
  ((status == 0)) || [[ $(md5sum <TAXCASES) == "$before" ]] || fail "a failed import after $delay s changed TAXCASES"
  echo "an input shrinking after $delay s: status $status, $(head -c 120 err.txt)"
done

# --- a sweep too fine ------------------------------------------------------------------------
status=0
"$bin" whatif --case 1 --line 1 --from 0 --to 1000 --step 1e-17 >/dev/null 2>err.txt || status=$?
[[ $status -eq 2 ]] || fail "whatif --step 1e-17: status $status"
grep -q "more than 100000 values" err.txt || fail "whatif --step 1e-17: $(cat err.txt)"
[[ $failures -eq 0 ]] || { echo "$failures check(s) failed" >&2; exit 1; }
