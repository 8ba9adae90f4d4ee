#!/usr/bin/env bash
# Terminals that cannot show the screen are refused as an unset TERM is, with status 1 and a
# message; and the window size is the terminal's own, not LINES and COLUMNS left in the
# environment. Runs the program in a tmux pane of 80 x 25.
set -u
TERMINAL_CHECK_PYTHON=no
source "$(dirname "$0")/terminal_common.bash"

# start CASE ENV...: the program in a fresh 80 x 25 pane with ENV; its status and standard error
# are kept, and the pane stays open.
start() {
  case=$1
  shift
  sock="quorvale-refused-$$-$case"
  dir="$work/$case"
  servers+=("$sock")
  mkdir -p "$dir"
  tmux -L "$sock" -f /dev/null new-session -d -s t -x 80 -y 25 -c "$dir" \
    "env $* LANG=C.UTF-8 LC_ALL=C.UTF-8 sh -c '\"\$0\" 2>stderr.txt; echo \$? >status; exec sleep 600' '$bin'"
}
# ended STATUS MESSAGE: the program ended by itself with STATUS, MESSAGE on standard error.
ended() {
  local i
  for ((i = 0; i < 200; i++)); do [[ -s "$dir/status" ]] && break; sleep 0.05; done
  [[ -s "$dir/status" ]] || { fail "the program did not end"; return; }
  [[ $(cat "$dir/status") == "$1" ]] || fail "exit status $(cat "$dir/status"), expected $1"
  [[ -z $2 ]] || grep -qF "$2" "$dir/stderr.txt" || fail "'$2' not said: $(cat "$dir/stderr.txt")"
}

start dumb TERM=dumb
ended 1 "cannot use the terminal (TERM=dumb): it cannot place the cursor"
# (curses keeps a little memory when it finds no terminal description, and the program ends
# at once: LeakSanitizer is told not to count it.)
start unset -u TERM ASAN_OPTIONS=detect_leaks=0
ended 1 "cannot use the terminal (TERM=)"

# A shell that was once 20 x 10 left LINES and COLUMNS behind; the pane is 80 x 25.
start environment TERM=xterm-256color LINES=10 COLUMNS=20
shown=""
for ((i = 0; i < 200; i++)); do
  shown=$(tmux -L "$sock" capture-pane -p -t t)
  [[ $shown == *"To Start A Case PRESS"* ]] && break
  sleep 0.05
done
[[ $shown == *"To Start A Case PRESS"* ]] || fail "the title screen is not shown: $shown"
[[ $shown != *"at least 80 x 25"* ]] || fail "LINES and COLUMNS were taken for the window"
tmux -L "$sock" send-keys -t t q
ended 0 ""

((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
