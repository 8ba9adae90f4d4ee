#!/usr/bin/env bash
# Drives the terminal console on its own (terminal_probe, built beside quorvale) inside tmux:
# terminal keys arrive as PC keys, the cursor follows the screen, hidden text stays hidden, the
# bell rings, and a printer command gets the terminal and gives it back.
# Usage: terminal_keys.sh path/to/quorvale
set -u
source "$(dirname "$0")/terminal_common.bash"
pane=keys
dir=$work
probe=$(dirname "$bin")/terminal_probe
[[ -x $probe ]] || { echo "no terminal_probe beside $bin: skipped"; exit 77; }
sock="quorvale-keys-$$"
servers=("$sock")

flag() { tm display -p -t keys "#{$1}"; }

# wait_flags FORMAT VALUE: polls a tmux format until it has the value.
wait_flags() {
  local i
  for ((i = 0; i < 400; i++)); do
    [[ $(tm display -p -t keys "$1") == "$2" ]] && return 0
    sleep 0.05
  done
  fail "$1 is '$(tm display -p -t keys "$1")', expected '$2'"
}

cd "$work"
tm -f /dev/null new-session -d -s keys -x 80 -y 25 -c "$work" \
  "env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 '$probe' '|echo PRINTER-RAN; sleep 0.2'; echo \$? > status; exec sleep 600"
expect at 1 1 "probe ready" fg=15 bg=4
tm pipe-pane -o -t keys "cat >> '$work/output.bin'"

# Each row: the keys tmux sends (a "-l" row is literal text), how many keys the program reads
# from them, and the last of those. A character the program cannot have is read as nothing.
count=0
while IFS='|' read -r send reads want; do
  [[ -z $send ]] && continue
  if [[ $send == -l* ]]; then
    tm send-keys -t keys -l "${send#-l }"
  else
    # shellcheck disable=SC2086
    tm send-keys -t keys $send
  fi
  count=$((count + reads))
  expect at 5 1 "key $count: $want." || echo "  after sending: $send"
done <<'KEYS'
F1|1|scan 59
F2|1|scan 60
F8|1|scan 66
F10|1|scan 68
M-p|1|scan 25
M-P|1|scan 25
M-a|1|scan 30
M-z|1|scan 44
Escape|1|char 27
Escape Escape|2|char 27
Escape M-p|2|scan 25
Enter|1|char 13
C-j|1|char 13
BSpace|1|char 8
C-h|1|char 8
C-c|1|char 3
C-s|1|char 19
C-z|1|char 26
C-q|1|char 17
Tab|1|char 9
Space|1|char 32
-l 7|1|char 55
-l Q|1|char 81
Up|1|scan 72
Down|1|scan 80
Delete|1|scan 83
-l é|1|char 130
-l ╔|1|char 201
-l 中x|1|char 120
KEYS

# Text in its own background colour reaches the terminal as blanks.
expect at 3 1 "      " bg=4
grep -q SECRET "$work/output.bin" && fail "hidden text was sent to the terminal"

# The hardware cursor follows the screen's cursor; past column 80 it stays on column 80.
tm send-keys -t keys c
wait_flags '#{cursor_flag} #{cursor_x} #{cursor_y}' '1 19 9'
tm send-keys -t keys e
wait_flags '#{cursor_flag} #{cursor_x} #{cursor_y}' '1 79 11'
tm send-keys -t keys h
wait_flags '#{cursor_flag}' 0

tm send-keys -t keys b
expect at 5 1 "key $((count + 4)): char 98."
grep -q $'\a' "$work/output.bin" || fail "the beep did not ring the bell"

# A printer command writes on the terminal; afterwards the screen is back and keys are raw.
tm send-keys -t keys p
expect at 7 1 "printed: ok"
expect at 1 1 "probe ready" fg=15 bg=4
[[ $(flag alternate_on) == 1 ]] || fail "the screen was not taken back after printing"
grep -q PRINTER-RAN "$work/output.bin" || fail "the printer command did not run"
tm send-keys -t keys C-c
expect at 5 1 "key $((count + 6)): char 3."

tm send-keys -t keys q
for ((i = 0; i < 400; i++)); do [[ -s status ]] && break; sleep 0.05; done
[[ $(cat status 2>/dev/null) == 0 ]] || fail "the probe did not end normally"

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all key checks passed"
