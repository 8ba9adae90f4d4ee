#!/usr/bin/env bash
# TAXCASES that may not be changed: a file or a folder of another user (the program runs as
# nobody through setpriv, since root may write anything), a file that may not even be read, and
# an immutable file (chattr +i, which holds for root too). The stored cases stay readable where
# the file is, the save says why it failed, and the case is worked on, printed and, once the
# fault is gone, saved.
set -euo pipefail
source "$(dirname "$0")/fault_common.bash"

[[ $(id -u) -eq 0 ]] || skip "running as another user needs root"
command -v setpriv >/dev/null || skip "setpriv is not installed"
nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
out="$work/out"
mkdir -p "$out"
chmod 777 "$out"

# A file of root's that nobody may read but not change.
mkdir "$work/ro"
make_case_file "$work/ro" 2
chmod 644 "$work/ro/TAXCASES"  # made private (0600); opened to others for reading here
cp "$work/ro/TAXCASES" "$work/before"
runner=("${nobody[@]}")
run "$work/ro" "$START{F10}{Snap}{F2}$CASE{F6}{Snap}{Alt-P}x" "$out/a" --printer "$out/a.txt"
shows "$out/a" 1 " 1   JOHN DOE" " 2   JOHN DOE"
shows "$out/a" 2 "NOT SAVED: TAXCASES cannot be changed (permission denied)." "The case is still here"
grep -q "JOHN DOE 123-45-6789" "$out/a.txt" || fail "the case was not printed after the failed save"
cmp -s "$work/ro/TAXCASES" "$work/before" || fail "the read-only TAXCASES changed"
row "read-only file (another user)" "NOT SAVED: TAXCASES cannot be changed (permission denied)." \
  "file as it was, its cases listed; the case in memory, printed"

# A folder of root's without TAXCASES: the file cannot be made.
mkdir "$work/rodir"
run "$work/rodir" "{Enter}{Enter}{Enter}{Snap} $CASE{F6}{Snap}" "$out/b"
shows "$out/b" 1 "PASSWORD OPENSAFE NOT SAVED." "TAXCASES cannot be created (permission denied)."
shows "$out/b" 2 "NOT SAVED: TAXCASES cannot be created (permission denied)."
[[ ! -e "$work/rodir/TAXCASES" ]] || fail "TAXCASES appeared in the read-only folder"
row "read-only folder, no TAXCASES (another user)" \
  "PASSWORD ... NOT SAVED. / NOT SAVED: TAXCASES cannot be created (permission denied)." \
  "no file made; the new case in memory"

# A file nobody may not read at all.
mkdir "$work/noread"
make_case_file "$work/noread" 2
chmod 000 "$work/noread/TAXCASES"
run "$work/noread" "$START{Snap} $CASE{F6}{Snap}" "$out/c"
shows "$out/c" 1 "TAXCASES cannot be opened (permission denied)." \
  "Stored cases cannot be called up; a new case can still be worked."
shows "$out/c" 2 "NOT SAVED: TAXCASES cannot be opened (permission denied)."
cmp -s "$work/noread/TAXCASES" "$work/before" || fail "the unreadable TAXCASES changed"
row "unreadable file (mode 000, another user)" \
  "TAXCASES cannot be opened (permission denied). Stored cases cannot be called up; ..." \
  "file as it was; a new case worked, its save refused in words"

# An immutable file: the printer command lifts the flag between the two saves.
# (It reads the report first: a command that leaves without it is a printer failure.)
runner=()
mkdir "$work/immutable"
make_case_file "$work/immutable" 2
if chattr +i "$work/immutable/TAXCASES" 2>/dev/null; then
  cleanups+=("chattr -i '$work/immutable/TAXCASES' 2>/dev/null")
  run "$work/immutable" "$START$CASE{F6}{Snap}{Alt-P}x{F6}{Snap}" "$out/d" \
    --printer "|cat >/dev/null; chattr -i TAXCASES"
  shows "$out/d" 1 "NOT SAVED: TAXCASES cannot be changed (permission denied)."
  shows "$out/d" 2 "SAVED        Rec. # 3"
  cmp -s "$work/immutable/TAXCASES" <(cat "$work/before" "$work/case.record") ||
    fail "the case was not saved whole once the file could be changed"
  row "immutable file (chattr +i)" "NOT SAVED: TAXCASES cannot be changed (permission denied)." \
    "file as it was; the case saved whole by F6 once the flag is gone"
else
  echo "note: chattr +i is not supported here; the immutable file is not checked" >&2
fi
finish
