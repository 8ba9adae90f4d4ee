#!/usr/bin/env bash
# A full disk under TAXCASES and under the printer file: a small tmpfs, filled up. The save says
# the disk is full and leaves the file as it was; once space is freed (here by the printer
# command, run from the same session) the same case is saved whole.
set -euo pipefail
source "$(dirname "$0")/fault_common.bash"

[[ $(id -u) -eq 0 ]] || skip "mounting a tmpfs needs root"
disk="$work/disk"
mkdir -p "$disk"
mount -t tmpfs -o size=16k,mode=0755 quorvale-fault "$disk" 2>/dev/null || skip "cannot mount a tmpfs here"
cleanups+=("umount '$disk'")

# 32 records end exactly at a page of the tmpfs, so the next record needs a page of its own.
make_case_file "$work" 31
cp "$work/TAXCASES" "$disk/TAXCASES"
cp "$work/TAXCASES" "$work/before"
fill() { dd if=/dev/zero of="$disk/filler" bs=4096 count=64 2>/dev/null || true; }
fill

# The save fails; the printer command copies what the fault left and frees the space; F6 again.
# (It reads the report first: a command that leaves without it is a printer failure.)
run "$disk" "$START$CASE{F6}{Snap}{Alt-P}x{Snap}{F6}{Snap}" "$work/s1" \
  --printer "|cat >/dev/null; cp TAXCASES '$work/at-fault' && rm -f filler"
shows "$work/s1" 1 "NOT SAVED: TAXCASES cannot be written (the disk is full)." \
  "The case is still here: mend the fault and press <F6> again, or go on."
cmp -s "$work/at-fault" "$work/before" || fail "the failed save changed TAXCASES"
shows "$work/s1" 3 "SAVED        Rec. # 32"
cmp -s "$disk/TAXCASES" <(cat "$work/before" "$work/case.record") ||
  fail "the save after the fault did not append the case"
row "disk full (tmpfs), saving" "NOT SAVED: TAXCASES cannot be written (the disk is full)." \
  "file as it was; the case in memory, saved whole by F6 once space is free"

# A first run on the full disk: no password can be set up; a new case is still worked.
fill
mkdir "$disk/fresh"
run "$disk/fresh" "{Enter}{Enter}{Enter}{Snap} $CASE{F6}{Snap}" "$work/s2"
shows "$work/s2" 1 "PASSWORD OPENSAFE NOT SAVED." \
  "TAXCASES cannot be written (the disk is full)." \
  "No password is set up; a new case can still be worked, stored cases cannot."
shows "$work/s2" 2 "NOT SAVED: TAXCASES cannot be written (the disk is full)."
[[ ! -s "$disk/fresh/TAXCASES" ]] || fail "a record was left in the fresh TAXCASES"
row "disk full (tmpfs), password set-up" \
  "PASSWORD OPENSAFE NOT SAVED. TAXCASES cannot be written (the disk is full)." \
  "TAXCASES empty; the run goes on to a new case"

# The printed estimate to a file on the full disk.
run "$disk" "$START$CASE{Alt-P}x{Snap}y{Snap}" "$work/s3" --printer estimate.txt
shows "$work/s3" 1 " The estimate was NOT printed. " \
  "Cannot write estimate.txt: No space left on device" "Hit any <Key> to return to Page 4."
shows "$work/s3" 2 "21. ESTIMATED 1990 TOTAL TAX LIABILITY___\$   10,548"
[[ ! -s "$disk/estimate.txt" ]] || fail "half a report was left in the printer file"
records_whole "$disk/TAXCASES" "$work/before" "$work/case.record" || fail "TAXCASES torn"
row "disk full (tmpfs), printing to a file" \
  "The estimate was NOT printed. Cannot write FILE: No space left on device" \
  "printer file as it was; page 4 with the case"
finish
