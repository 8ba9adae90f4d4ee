#!/usr/bin/env bash
# Drives quorvale in tmux at the name prompt: letters of code page 437 above 127 are typed as
# their capitals, a character the code page lacks beeps, and bytes that are no UTF-8 and escape
# sequences that mean nothing type nothing, while the keys after them are read as usual. The
# name is saved with F6 and read back from TAXCASES as code page 437 bytes.
# Usage: terminal_text.sh path/to/quorvale
set -u
source "$(dirname "$0")/terminal_common.bash"
sock="quorvale-text-$$"
servers=("$sock")
pane=tx
clock=1991-03-01T10:00:00

dir="$work/run"
mkdir -p "$dir"
printf '{Enter}{Enter}{Enter} ' > "$work/setup.keys"
(cd "$dir" && "$bin" --keys "$work/setup.keys" --clock "$clock") ||
  { echo "FAIL: the headless set-up run failed"; exit 1; }

tm -f /dev/null new-session -d -s tx -x 80 -y 25 -c "$dir" \
  "env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 '$bin' --clock $clock --sound off --sound-log '$dir/sounds'; echo \$? > status; exec sleep 600"

# wait_text TEXT: polls the pane (up to 20 s) until it shows TEXT somewhere.
wait_text() {
  local i
  for ((i = 0; i < 400; i++)); do
    tm capture-pane -p -t tx | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "the screen never showed '$1'"
  echo "--- pane:"; tm capture-pane -p -t tx; echo "---"
  return 1
}
beeps() { grep -c '^beep$' "$dir/sounds" 2>/dev/null || true; }
# The name field: 27 columns from row 5, column 13, trailing blanks dropped.
field() {
  tm capture-pane -p -t tx | python3 -c 'import sys; print(sys.stdin.read().split("\n")[4][12:39].rstrip())'
}
# expect_field TEXT: polls until the name field holds exactly TEXT.
expect_field() {
  local i
  for ((i = 0; i < 400; i++)); do
    [[ $(field) == "$1" ]] && return 0
    sleep 0.05
  done
  fail "the name field shows '$(field)', expected '$1'"
  return 1
}
hex() { printf '%s' "$1" | od -An -tx1 | tr -s ' \n' ' '; }

wait_text "To Start A Case" || exit 1
tm send-keys -t tx Enter
wait_text "Type in" || exit 1
tm send-keys -t tx Enter
wait_text "Input Taxpayer's" || exit 1

# Letters above 127, folded to the capitals the code page has.
tm send-keys -t tx -l "josé"
expect_field "JOSÉ"
before=$(beeps)
tm send-keys -t tx -l "中"
sleep 0.3
tm send-keys -t tx -l "€"
sleep 0.3
[[ $(beeps) == $((before + 2)) ]] || fail "中 and € made $(($(beeps) - before)) beeps, expected 2"
tm send-keys -t tx -l " müller"
expect_field "JOSÉ MÜLLER"
tm send-keys -t tx Escape
expect_field ""

# Each row: a case name, the bytes sent (hex) before the letters "xy", and what the field then
# holds. Nothing of the bytes is typed; the letters after them arrive.
# The 10 KB CSI is too long for one tmux command: it goes in through a paste buffer, in one
# write like the others.
{ printf '\e['; for ((i = 0; i < 5120; i++)); do printf '1;'; done; printf 'm'; } > "$work/long_csi"
while IFS='|' read -r name bytes want; do
  [[ -z $name ]] && continue
  case=$name
  before=$(beeps)
  if [[ $bytes == LONG ]]; then
    tm load-buffer -b csi "$work/long_csi" && tm paste-buffer -r -d -b csi -t tx ||
      fail "the long sequence could not be sent"
  else
    # shellcheck disable=SC2086
    tm send-keys -t tx -H $bytes || fail "the bytes could not be sent"
  fi
  # After a pause: a sequence that never ends is given up, and what comes later is read.
  sleep 0.3
  tm send-keys -t tx -l "xy"
  expect_field "$want"
  [[ $(beeps) == "$before" ]] || fail "the bytes beeped"
  tm send-keys -t tx Escape
  expect_field ""
  tm send-keys -t tx -l "q"
  expect_field "Q"
  tm send-keys -t tx BSpace
  expect_field ""
done <<ROWS
41 ff|41 ff|AXY
80|80|XY
9b|9b|XY
c1|c1|XY
e9|e9|XY
e9 41|e9 41|AXY
big mouse|$(hex $'\e[<0;9999999999999999;1M')|XY
zero mouse|$(hex $'\e[<0;0;0M')|XY
10 KB CSI|LONG|XY
title OSC|$(hex $'\e]0;title')|XY
title OSC BEL|$(hex $'\e]0;title\a')|XY
title OSC ST|$(hex $'\e]0;title\e\\')|XY
DCS|$(hex $'\eP1$r0m\e\\')|XY
ROWS
unset case

# Letters and Enter after a stray byte: all of them arrive.
tm send-keys -t tx -H ff
tm send-keys -t tx -l "josé müller"
expect_field "JOSÉ MÜLLER"
tm send-keys -t tx Enter
wait_text "SS No." || exit 1
tm send-keys -t tx -l 123456789
wait_text "123-45-6789" || exit 1
tm send-keys -t tx Enter
wait_text "Proceed # 0 JOSÉ MÜLLER" || exit 1
tm send-keys -t tx F1
wait_text "INDICATE  Marital Status" || exit 1
tm send-keys -t tx -l 2
wait_text "65 or over" || exit 1
tm send-keys -t tx -l N
sleep 0.3
tm send-keys -t tx -l N
wait_text "Hit any Key to Continue" || exit 1
tm send-keys -t tx Space
wait_text "G R O S S" || exit 1
tm send-keys -t tx -l 20000
tm send-keys -t tx Enter
for _ in 1 2 3 4; do sleep 0.2; tm send-keys -t tx Enter; done
sleep 0.5
tm send-keys -t tx F1
wait_text "A D J U S T E D" || exit 1
tm send-keys -t tx Enter
sleep 0.5
tm send-keys -t tx F1
wait_text "itemize deductions" || exit 1
tm send-keys -t tx -l N
sleep 0.5
tm send-keys -t tx F1
wait_text "EXEMPTIONS__" || exit 1
tm send-keys -t tx -l 1
tm send-keys -t tx Enter
sleep 0.5
tm send-keys -t tx F6
wait_text "SAVED" || exit 1
record=$(tail -c +129 "$dir/TAXCASES" | head -c 128 | od -An -tx1 | tr -d ' \n')
[[ $record == *"4a4f539020"*"4d9a4c4c4552"* ]] ||
  fail "TAXCASES does not hold JOS\\x90 M\\x9aLLER in record 2: $record"

tm send-keys -t tx F8
for ((i = 0; i < 400; i++)); do [[ -s $dir/status ]] && break; sleep 0.05; done

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all text checks passed"
