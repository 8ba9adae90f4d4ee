#!/usr/bin/env bash
# Input and output errors of the disk (EIO) on opening TAXCASES for writing, on reading a record,
# on writing one and on flushing it, injected with a seccomp filter in the program's process
# (quorvale_fault_exec). Each is told on the screen; the case goes on and is printed; TAXCASES
# keeps whole records, each as it was.
set -euo pipefail
source "$(dirname "$0")/fault_common.bash"

inject="$tools/quorvale_fault_exec"
[[ -x "$inject" ]] || { echo "missing $inject" >&2; exit 1; }
"$inject" pwrite -- true || skip "seccomp filters cannot be installed here"

make_case_file "$work" 2
cp "$work/TAXCASES" "$work/before"

# call, what the save says, the snapshot of the save
while IFS='|' read -r calls said; do
  name=${calls// /+}
  cp "$work/before" "$work/TAXCASES"
  runner=("$inject" $calls --)
  if [[ $calls == pread ]]; then
    # The password check reads record 1 first: the stored cases stay closed.
    keys="$START{Snap} $CASE{F6}{Snap}{F2}{F1}{Snap}{Alt-P}x"
    first=2
  else
    keys="$START$CASE{F6}{Snap}{F2}{F1}{Snap}{Alt-P}x"
    first=1
  fi
  run "$work" "$keys" "$work/$name" --printer "$work/$name.txt"
  if [[ $calls == pread ]]; then
    shows "$work/$name" 1 "TAXCASES cannot be read (disk error)." \
      "Stored cases cannot be called up; a new case can still be worked."
  fi
  shows "$work/$name" "$first" "NOT SAVED: $said" "The case is still here"
  shows "$work/$name" $((first + 1)) "21. ESTIMATED 1990 TOTAL TAX LIABILITY___\$   10,548"
  grep -q "JOHN DOE 123-45-6789" "$work/$name.txt" || fail "$calls: the case was not printed"
  if [[ $calls == *ftruncate* ]]; then
    # Two faults at once: the record written cannot be cut back. It stays whole.
    records_whole "$work/TAXCASES" "$work/before" || fail "$calls: a torn record"
    row "EIO on flush, and on cutting the record back" "NOT SAVED: $said" \
      "whole records only (the unflushed record may stay); the case in memory"
  elif [[ $calls == pread ]]; then
    cmp -s "$work/TAXCASES" "$work/before" || fail "$calls: TAXCASES changed"
    row "EIO on reading a record (pread)" \
      "at the password check: $said Stored cases cannot be called up; ... On F6: NOT SAVED: $said" \
      "file as it was; a new case worked, shown and printed"
  else
    cmp -s "$work/TAXCASES" "$work/before" || fail "$calls: TAXCASES changed"
    row "EIO on ${calls/open-rdwr/open for writing}" "NOT SAVED: $said" \
      "file as it was; the case in memory, shown and printed"
  fi
done <<'CASES'
open-rdwr|TAXCASES cannot be changed (disk error).
pread|TAXCASES cannot be read (disk error).
pwrite|TAXCASES cannot be written (disk error).
fdatasync|TAXCASES cannot be written (disk error).
fdatasync ftruncate|TAXCASES cannot be written (disk error).
CASES
finish
