#!/usr/bin/env bash
# The files the tools write and the case files they open keep the program's rules, through the
# built program: a link another user planted in a shared sticky folder is refused by
# `export --output`, `whatif --svg`, `import --file` and `whatif --file`, and what it points at
# stays as it was (a dangling one creates nothing); the user's own link is followed; new output
# files are private (0600 under umask 022); an export to a FIFO without a reader ends within a
# few seconds and holds no lock meanwhile, so that a save in the program succeeds; with another
# process holding the case file's exclusive lock every tool gives up within a few seconds with
# status 1 and a message naming the file; an import beside a run that saves leaves both whole.
set -euo pipefail
source "$(dirname "$0")/fault_common.bash"
command -v python3 >/dev/null || skip "python3 is not installed"
export QUORVALE_PASSWORD=OPENSAFE
umask 022
cd "$work"
printf 'taxpayerName,filingStatus,wages,exemptionPersons\r\nJOHN DOE,2,52000,1\r\n' >one.csv
"$bin" import one.csv >/dev/null
sweep=(whatif --case 1 --line 1 --from 0 --to 1000 --step 500)

# tool STATUS ARGS...: runs the tool with a time limit; the status must be STATUS.
tool() {
  local want=$1 status=0
  shift
  timeout 20 "$bin" "$@" </dev/null >out.txt 2>err.txt || status=$?
  [[ $status -eq $want ]] || fail "quorvale $*: status $status, not $want ($(cat err.txt))"
}

# --- another user's link -----------------------------------------------------------------
if [[ $(id -u) -eq 0 ]] && command -v setpriv >/dev/null; then
  nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  mkdir -p victim shared
  chmod 1777 shared
  cp TAXCASES victim/TAXCASES
  printf 'the victim file\n' >victim/precious
  cp victim/precious precious.before
  cp victim/TAXCASES cases.before
  "${nobody[@]}" ln -s "$work/victim/precious" shared/out
  "${nobody[@]}" ln -s "$work/victim/TAXCASES" shared/cases
  "${nobody[@]}" ln -s "$work/victim/nothing-yet" shared/dangling
  [[ $(stat -c %U shared/out) == nobody ]] || fail "the planted link is not the other user's"
  for args in "export --output shared/out" "export --output shared/dangling" \
    "${sweep[*]} --svg shared/out" "${sweep[*]} --svg shared/dangling" \
    "import one.csv --file shared/cases" "import one.csv --file shared/dangling" \
    "${sweep[*]} --file shared/cases"; do
    # shellcheck disable=SC2086
    tool 1 $args
    grep -q "another user's link (uid $(id -u nobody)), not followed" err.txt ||
      fail "quorvale $args: $(cat err.txt)"
  done
  cmp -s victim/precious precious.before || fail "the file behind the planted link was written"
  cmp -s victim/TAXCASES cases.before || fail "the case file behind the planted link was written"
  [[ ! -e victim/nothing-yet ]] || fail "a file was created through the dangling link"
  [[ -L shared/out && -L shared/cases ]] || fail "a planted link is gone"

  # A chain of links is judged hop by hop: the victim's own link out.csv -> report.csv (not
  # there yet), and the other user plants report.csv -> the victim's file. Both outputs are
  # refused, the file behind unchanged; so is a case file behind a two-hop chain whose second
  # hop is the other user's.
  ln -s report.csv shared/out.csv
  ln -s hop shared/mine
  "${nobody[@]}" ln -s "$work/victim/precious" shared/report.csv
  "${nobody[@]}" ln -s "$work/victim/TAXCASES" shared/hop
  for args in "export --output shared/out.csv" "${sweep[*]} --svg shared/out.csv" \
    "import one.csv --file shared/mine"; do
    # shellcheck disable=SC2086
    tool 1 $args
    grep -q "leads to another user's link (uid $(id -u nobody)), not followed" err.txt ||
      fail "quorvale $args: $(cat err.txt)"
  done
  cmp -s victim/precious precious.before || fail "the file behind the planted hop was written"
  cmp -s victim/TAXCASES cases.before || fail "the case file behind the planted hop was written"
  [[ -L shared/report.csv && -L shared/out.csv ]] || fail "a link of the chain is gone"

  # journal FILE OLDSIZE: a journal of an append to FILE that found it OLDSIZE bytes long, as
  # the store writes it, beside FILE.
  journal() {
    python3 - "$1" "$2" <<'PY2'
import os, struct, sys
path, old = sys.argv[1], int(sys.argv[2])
st = os.stat(path)
with open(path, "rb") as f:
    tail = f.read()[old - old % 128:old]
j = b"QVJRNL01" + struct.pack("<QQQI", st.st_dev, st.st_ino, old, len(tail)) + tail
h = 1469598103934665603
for c in j:
    h = ((h ^ c) * 1099511628211) % (1 << 64)
with open(path + "-journal", "wb") as f:
    f.write(j + struct.pack("<Q", h))
PY2
  }
  # A journal of root's that the other user may not read, beside a file the other user may
  # write: the file may hold part of an import, so it is refused (not read, not appended to).
  mkdir shared-file
  chmod 755 shared-file
  cp cases.before shared-file/TAXCASES
  old_size=$(stat -c %s shared-file/TAXCASES)
  head -c 640 /dev/zero | tr '\0' N >>shared-file/TAXCASES
  chmod 666 shared-file/TAXCASES
  journal shared-file/TAXCASES "$old_size"
  chmod 600 shared-file/TAXCASES-journal
  cp shared-file/TAXCASES part.before
  for args in "export --file shared-file/TAXCASES" "import one.csv --file shared-file/TAXCASES"; do
    status=0
    # shellcheck disable=SC2086
    timeout 20 "${nobody[@]}" "$bin" $args </dev/null >out.txt 2>err.txt || status=$?
    [[ $status -eq 1 ]] || fail "another user's unreadable journal, quorvale $args: status $status"
    grep -q "shared-file/TAXCASES holds an unfinished import this user cannot roll back" err.txt ||
      fail "another user's unreadable journal, quorvale $args: $(cat err.txt)"
  done
  cmp -s shared-file/TAXCASES part.before || fail "the file with an unreadable journal changed"
  # The user's own journal beside another user's file (an import of this user's, killed) is
  # trusted and rolled back.
  chown nobody:nogroup shared-file/TAXCASES-journal
  chmod 777 shared-file
  "${nobody[@]}" "$bin" export --file shared-file/TAXCASES --format csv >own.csv 2>err.txt ||
    fail "the user's own journal: $(cat err.txt)"
  [[ $(stat -c %s shared-file/TAXCASES) -eq $old_size ]] ||
    fail "the user's own journal was not rolled back: $(stat -c %s shared-file/TAXCASES) bytes"
  [[ ! -e shared-file/TAXCASES-journal ]] || fail "the user's own journal is still there"

  # A folder the user may write but not read cannot be flushed: the import is refused, since
  # its journal might not survive a crash, and nothing is left behind.
  mkdir blind
  cp cases.before blind/TAXCASES
  chown nobody:nogroup blind blind/TAXCASES
  chmod 333 blind
  status=0
  "${nobody[@]}" "$bin" import one.csv --file blind/TAXCASES </dev/null >out.txt 2>err.txt || status=$?
  [[ $status -eq 1 ]] || fail "an import into a folder that cannot be flushed: status $status"
  grep -q "blind/TAXCASES-journal cannot be flushed to the disk (permission denied)" err.txt ||
    fail "an import into a folder that cannot be flushed: $(cat err.txt)"
  chmod 755 blind
  cmp -s blind/TAXCASES cases.before || fail "the import into a folder that cannot be flushed wrote"
  [[ ! -e blind/TAXCASES-journal ]] || fail "the import into a folder that cannot be flushed left its journal"
else
  echo "note: not root or no setpriv: the planted links are not checked" >&2
fi

# --- the user's own link -------------------------------------------------------------------
mkdir own
cp TAXCASES own/cases
ln -s own/cases mycases
printf 'old\n' >own/target
ln -s own/target mylink
tool 0 export --output mylink --format csv
[[ -L mylink ]] || fail "export replaced the own link"
head -n 1 own/target | grep -q '^caseNumber,taxpayerName,' || fail "export did not write through the own link"
tool 0 "${sweep[@]}" --file mycases --svg mylink
grep -q '<svg' own/target || fail "whatif did not write through the own link"
tool 0 import one.csv --file mycases
[[ $(stat -c %s own/cases) -eq $((3 * 128)) ]] || fail "import did not go through the own link"
[[ -L mycases ]] || fail "import replaced the own link"

# Root's link /dev/stdout to a pipe: written through.
"$bin" export --output /dev/stdout --format csv </dev/null 2>err.txt | head -n 1 >first.txt || true
grep -q '^caseNumber,taxpayerName,' first.txt || fail "export --output /dev/stdout into a pipe: $(cat err.txt)"

# --- private new files -------------------------------------------------------------------
tool 0 export --output new.json
tool 0 "${sweep[@]}" --svg new.svg
printf "year,mstat,pwages\n1990,1,30000\n" >rows.csv
tool 0 taxsim --provenance new.prov rows.csv
for f in new.json new.svg new.prov own/target; do
  [[ $(stat -c %a "$f") == 600 ]] || fail "$f has mode $(stat -c %a "$f"), not 600"
done

# --- a FIFO without a reader -------------------------------------------------------------
mkfifo pipe
start=$(date +%s%N)
timeout 20 "$bin" export --output pipe >/dev/null 2>err.txt &
exporter=$!
sleep 0.3
# Meanwhile the program saves: the export holds no lock while it waits for a reader.
make_keys="$START$CASE{F6}{Snap}"
run "$work" "$make_keys" "$work/save"
shows "$work/save" 0 "SAVED"
status=0
wait "$exporter" || status=$?
took=$((($(date +%s%N) - start) / 1000000))
[[ $status -eq 1 ]] || fail "export to a FIFO without a reader: status $status"
grep -q "cannot write pipe: it is a pipe (FIFO) that nobody reads" err.txt || fail "export to a FIFO: $(cat err.txt)"
((took < 8000)) || fail "export to a FIFO without a reader took $took ms"
tool 1 "${sweep[@]}" --svg pipe
[[ -p pipe ]] || fail "the FIFO was replaced"

# An import from a FIFO whose writer comes later waits for it and reads what it writes.
mkfifo inpipe
before_size=$(stat -c %s TAXCASES)
(sleep 1; cat one.csv >inpipe) &
writer=$!
tool 0 import inpipe
wait "$writer" || true
grep -q "^1 case imported into TAXCASES" out.txt || fail "an import from a FIFO with a late writer: $(cat out.txt err.txt)"
[[ $(stat -c %s TAXCASES) -eq $((before_size + 128)) ]] ||
  fail "an import from a FIFO with a late writer added $(($(stat -c %s TAXCASES) - before_size)) bytes"

# --- a held lock -----------------------------------------------------------------------------
python3 - TAXCASES <<'PY' >holder.txt &
import fcntl, os, struct, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)
if hasattr(fcntl, "F_OFD_SETLK"):
    fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("hhqqi4x", fcntl.F_WRLCK, 0, 0, 0, 0))
else:
    fcntl.lockf(fd, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(60)
PY
holder=$!
cleanups+=("kill $holder 2>/dev/null")
for _ in $(seq 100); do grep -q held holder.txt && break; sleep 0.05; done
grep -q held holder.txt || fail "the helper did not take the lock"
before=$(md5sum <TAXCASES)
for args in "export" "export --output held.json" "import one.csv" "${sweep[*]}"; do
  start=$(date +%s%N)
  # shellcheck disable=SC2086
  tool 1 $args
  took=$((($(date +%s%N) - start) / 1000000))
  ((took < 8000)) || fail "quorvale $args waited $took ms for the lock"
  grep -q "TAXCASES is in use by another run (waited 3 s)" err.txt || fail "quorvale $args: $(cat err.txt)"
done
[[ $(md5sum <TAXCASES) == "$before" ]] || fail "TAXCASES changed while it was held"
[[ ! -e held.json ]] || fail "a refused export left its output"
kill "$holder"
wait "$holder" 2>/dev/null || true
tool 0 import one.csv

# --- an import beside a run that saves ------------------------------------------------------
# Both land whole: the 1,000,000 new cases as one block in their order, every save its own record.
python3 - <<'PY'
with open("many.csv", "w", newline="") as f:
    f.write("taxpayerName,filingStatus,wages,exemptionPersons\r\n")
    f.write("".join("NEW %d,2,%d,1\r\n" % (i, 1000 + i) for i in range(1, 1000001)))
PY
records=$(($(stat -c %s TAXCASES) / 128))
"$bin" import many.csv >/dev/null 2>import.err &
importer=$!
# Runs of ten saves, one after another, for as long as the import runs.
saves=0
while kill -0 "$importer" 2>/dev/null; do
  run "$work" "$START$CASE$(repeat "{F6}" 10){Snap}" "$work/saves"
  shows "$work/saves" 1 "SAVED"
  saves=$((saves + 10))
done
wait "$importer" || fail "the import beside the saves failed: $(cat import.err)"
[[ $(stat -c %s TAXCASES) -eq $(((records + 1000000 + saves) * 128)) ]] ||
  fail "beside the saves, TAXCASES has $(stat -c %s TAXCASES) bytes, not $(((records + 1000000 + saves) * 128))"
"$bin" export --format csv | tail -n +2 | cut -d, -f2 >names.txt
grep '^NEW ' names.txt | cmp -s - <(seq -f "NEW %.0f" 1 1000000) || fail "the import's cases are not all there in order"
first=$(grep -n -m1 '^NEW ' names.txt | cut -d: -f1)
inside=$(sed -n "${first},$((first + 999999))p" names.txt | grep -vc '^NEW ' || true)
[[ $inside -eq 0 ]] || fail "$inside saves landed inside the import's cases"
saved_before=$((first - 1 - (records - 1)))
echo "an import beside $saves saves: $saved_before saves before the import's cases, $((saves - saved_before)) after"
echo "tools and files: all checks done"
[[ $failures -eq 0 ]] || { echo "$failures check(s) failed" >&2; exit 1; }
