#!/usr/bin/env bash
# The printer failing in every way a destination can: a command that fails, is missing or is
# killed, a file on a full device, in a missing folder, or of another user. The screen says the
# estimate was not printed and why, any key returns to page 4 with the case, and the case is then
# saved whole.
set -euo pipefail
source "$(dirname "$0")/fault_common.bash"

make_case_file "$work" 2
cp "$work/TAXCASES" "$work/before"
out="$work/out"
mkdir -p "$out"
chmod 777 "$out"
printf 'kept\r\n' >"$out/ro.txt"
chmod 644 "$out/ro.txt"

# destination~what the screen says~who runs the program
while IFS='~' read -r printer said who; do
  [[ -n $printer ]] || continue
  runner=()
  if [[ $who == nobody ]]; then
    if [[ $(id -u) -ne 0 ]] || ! command -v setpriv >/dev/null; then
      echo "note: not root or no setpriv: the printer file of another user is not checked" >&2
      continue
    fi
    runner=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    cp "$work/before" "$out/TAXCASES"
    chmod 666 "$out/TAXCASES"
    dir=$out
  else
    cp "$work/before" "$work/TAXCASES"
    dir=$work
  fi
  snaps="$out/printer-$RANDOM"
  run "$dir" "$START$CASE{Alt-P}x{Snap}y{Snap}{F6}{Snap}" "$snaps" --printer "$printer"
  shows "$snaps" 1 " The estimate was NOT printed. " "$said" "Hit any <Key> to return to Page 4."
  shows "$snaps" 2 "21. ESTIMATED 1990 TOTAL TAX LIABILITY___\$   10,548"
  shows "$snaps" 3 "SAVED        Rec. # 3"
  cmp -s "$dir/TAXCASES" <(cat "$work/before" "$work/case.record") ||
    fail "$printer: the case was not saved whole after the printer failed"
  what="printer: ${printer//|/command }"
  [[ $who == nobody ]] && what="printer: a file of another user"
  row "$what" "The estimate was NOT printed. $said" "the case on page 4, saved whole by F6"
done <<'CASES'
|exit 3~The printer command failed (status 3)~
|quorvale-no-such-printer~The printer command was not found~
|kill -9 $$~The printer command was stopped by signal 9~
/dev/full~Cannot write /dev/full: No space left on device~
no-such-folder/estimate.txt~Cannot open no-such-folder/estimate.txt: No such file or directory~
ro.txt~Cannot open ro.txt: Permission denied~nobody
CASES
[[ "$(cat "$out/ro.txt")" == $'kept\r' ]] || fail "the printer file of another user changed"
finish
