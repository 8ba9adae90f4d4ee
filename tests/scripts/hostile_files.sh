#!/usr/bin/env bash
# TAXCASES and the printer file against other users and odd files, through the built program:
# new files private to the user (mode 0600), existing ones keeping their mode; a FIFO, a device
# and a socket refused without blocking; a link planted by another user in a shared sticky
# folder refused and nothing written through it; a file shorter than one record left as it is;
# a sparse file of 2^31 records refused, and one at the edge of the record numbers saved into
# once and then refused, without an overflow (the sanitizer build runs this too).
set -euo pipefail
source "$(dirname "$0")/fault_common.bash"

out="$work/out"
mkdir -p "$out"
chmod 777 "$out"
as_root=0
[[ $(id -u) -eq 0 ]] && command -v setpriv >/dev/null && as_root=1
nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
mode() { stat -c %a "$1"; }

# --- modes -----------------------------------------------------------------------------------
mkdir "$work/modes"
(umask 022 && run "$work/modes" "$SETUP$START$CASE{F6}{Alt-P}x" "$out/m1" --printer "$work/modes/estimate.txt")
[[ $(mode "$work/modes/TAXCASES") == 600 ]] || fail "a new TAXCASES has mode $(mode "$work/modes/TAXCASES")"
[[ $(mode "$work/modes/estimate.txt") == 600 ]] ||
  fail "a new printer file has mode $(mode "$work/modes/estimate.txt")"
chmod 644 "$work/modes/TAXCASES" "$work/modes/estimate.txt"
run "$work/modes" "$START$CASE{F6}{Alt-P}x" "$out/m2" --printer "$work/modes/estimate.txt"
[[ $(mode "$work/modes/TAXCASES") == 644 && $(mode "$work/modes/estimate.txt") == 644 ]] ||
  fail "an existing file's mode changed"
[[ $(stat -c %s "$work/modes/TAXCASES") -eq $((3 * 128)) ]] || fail "the second save is missing"
row "new TAXCASES and printer file (umask 022)" "nothing new: the run as always" \
  "mode 0600; an existing file keeps its mode (0644 stays 0644)"

# --- not a regular file ----------------------------------------------------------------------
# refused DIR NAME MESSAGE: the password prompt and the save both say MESSAGE; a time limit
# catches a hang.
refused() {
  local dir=$1 name=$2 message=$3
  run "$dir" "{Enter}{Enter}{Snap} $CASE{F6}{Snap}" "$out/$name"
  shows "$out/$name" 1 "$message." "Stored cases cannot be called up; a new case can still be worked."
  shows "$out/$name" 2 "NOT SAVED: $message."
}
runner=(timeout 20)
mkdir "$work/fifo"
mkfifo -m 644 "$work/fifo/TAXCASES"
[[ $as_root -eq 1 ]] && runner=(timeout 20 "${nobody[@]}")  # may read the FIFO, not write it
refused "$work/fifo" fifo "TAXCASES is a pipe (FIFO), not a data file"
row "TAXCASES a FIFO (readable, not writable, for the user)" \
  "TAXCASES is a pipe (FIFO), not a data file. / NOT SAVED: ..." "nothing opened for reading; no hang"

runner=(timeout 20)
mkdir "$work/device"
if mknod "$work/device/TAXCASES" c 1 3 2>/dev/null; then
  refused "$work/device" device "TAXCASES is a device, not a data file"
  row "TAXCASES a device (mknod c 1 3)" "TAXCASES is a device, not a data file. / NOT SAVED: ..." \
    "the device never opened"
else
  echo "note: mknod is not allowed here; a link to /dev/zero stands in for the device" >&2
fi
mkdir "$work/devlink"
ln -s /dev/zero "$work/devlink/TAXCASES"
refused "$work/devlink" devlink "TAXCASES is a device, not a data file"
row "TAXCASES the user's link to /dev/zero" "TAXCASES is a device, not a data file. / NOT SAVED: ..." \
  "the device never opened"

mkdir "$work/socket"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$work/socket/TAXCASES"
refused "$work/socket" socket "TAXCASES is a socket, not a data file"
row "TAXCASES a socket" "TAXCASES is a socket, not a data file. / NOT SAVED: ..." "nothing written"
runner=()

# --- links -----------------------------------------------------------------------------------
# The user's own link is followed: the cases are where it points.
mkdir "$work/ownlink"
cp "$work/ref/TAXCASES" "$work/ownlink/cases"
ln -s "$work/ownlink/cases" "$work/ownlink/TAXCASES"
run "$work/ownlink" "$START{F10}{Snap}{F2}$CASE{F6}{Snap}" "$out/ownlink"
shows "$out/ownlink" 1 " 1   JOHN DOE" " 2   JOHN DOE"
shows "$out/ownlink" 2 "SAVED        Rec. # 3"
[[ $(stat -c %s "$work/ownlink/cases") -eq $((4 * 128)) ]] || fail "the save did not go through the own link"

if [[ $as_root -eq 1 ]]; then
  # A shared sticky folder (another user's, as /tmp may be), the victim's own file elsewhere,
  # and a link named TAXCASES that the other user planted in the shared folder.
  mkdir -p "$work/victim" "$work/shared"
  chown 65534:65534 "$work/shared"
  chmod 1777 "$work/shared"
  printf 'the victim file\n' >"$work/victim/precious"
  cp "$work/victim/precious" "$out/precious.before"
  "${nobody[@]}" ln -s "$work/victim/precious" "$work/shared/TAXCASES"
  [[ $(stat -c %u "$work/shared/TAXCASES") -eq 65534 ]] || fail "the link is not the other user's"
  message="TAXCASES is another user's link (uid 65534), not followed"
  refused "$work/shared" sticky "$message"
  cmp -s "$work/victim/precious" "$out/precious.before" || fail "the victim file was written"
  [[ -L "$work/shared/TAXCASES" ]] || fail "the planted link is gone"
  row "a link of another user in a shared sticky folder" "$message. / NOT SAVED: ..." \
    "the file it points at untouched"
else
  echo "note: not root or no setpriv: the planted link is not checked" >&2
fi

# --- too short -------------------------------------------------------------------------------
mkdir "$work/short"
printf 'hello' >"$work/short/TAXCASES"
message="TAXCASES is not a case file (only 5 bytes); it is left as it is"
refused "$work/short" short "$message"
[[ $(cat "$work/short/TAXCASES") == hello ]] || fail "the 5-byte file was written"
row "TAXCASES of 5 bytes" "$message. / NOT SAVED: ..." "the file as it was"

# --- at the edge of the record numbers -------------------------------------------------------
mkdir "$work/huge"
if truncate -s $((128 * 2147483648)) "$work/huge/TAXCASES" 2>/dev/null; then
  message="TAXCASES holds too many records (2,147,483,647 or more)"
  refused "$work/huge" huge "$message"
  [[ $(stat -c %s "$work/huge/TAXCASES") -eq $((128 * 2147483648)) ]] || fail "the huge file changed"
  rm "$work/huge/TAXCASES"
  row "a sparse TAXCASES of 2^31 records" "$message. / NOT SAVED: ..." "the file as it was"

  # The password record and 2^31 - 4 cases: the next case is the last one a file can take.
  cp "$work/ref/TAXCASES" "$work/huge/TAXCASES"
  truncate -s $((128 * 2147483645)) "$work/huge/TAXCASES"
  run "$work/huge" "$START$CASE{F6}{Snap}{F6}{Snap}" "$out/edge"
  shows "$out/edge" 1 "SAVED        Rec. # 2.147484E+09"
  shows "$out/edge" 2 "NOT SAVED: TAXCASES is full (2,147,483,646 records)."
  [[ $(stat -c %s "$work/huge/TAXCASES") -eq $((128 * 2147483646)) ]] || fail "the edge save is not there"
  cmp -s <(tail -c 128 "$work/huge/TAXCASES") "$work/case.record" || fail "the edge record is not the case"
  rm "$work/huge/TAXCASES"
  row "a sparse TAXCASES of 2^31 - 3 records" \
    "F6: SAVED (record 2^31 - 2); F6 again: NOT SAVED: TAXCASES is full (2,147,483,646 records)." \
    "the last record whole; no overflow"
else
  echo "note: this file system cannot hold a sparse file of 256 GiB; the edge is not checked" >&2
fi
finish
