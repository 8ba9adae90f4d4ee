#!/usr/bin/env bash
# Resizes the window around quorvale running in its real terminal inside tmux: keys typed while
# the window is too small are dropped, and the terminal is left clean when the program ends after
# a resize. Usage: terminal_resize.sh path/to/quorvale
set -u
source "$(dirname "$0")/terminal_common.bash"
pane=smoke

# The pane runs the program through this, which notes how it ended and keeps the pane open.
cat > "$work/wrapper.sh" <<'WRAP'
ulimit -c 0 2>/dev/null
"$1" 2> stderr.txt
echo "$?" > status
exec sleep 600
WRAP

# start CASE WIDTH HEIGHT: a fresh tmux server with the program in its pane.
start() {
  case=$1
  sock="quorvale-resize-$$-$1"
  dir="$work/$1"
  servers+=("$sock")
  mkdir -p "$dir"
  tmux -L "$sock" -f /dev/null new-session -d -s smoke -x "$2" -y "$3" -c "$dir" \
    "env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 sh '$work/wrapper.sh' '$bin'"
}

# ended STATUS: waits for the program to end with STATUS.
ended() {
  local i
  for ((i = 0; i < 400; i++)); do
    [[ -s "$dir/status" ]] && break
    sleep 0.05
  done
  [[ -s "$dir/status" ]] || { fail "the program did not end"; return 1; }
  [[ $(cat "$dir/status") == "$1" ]] || fail "exit status $(cat "$dir/status"), expected $1"
}

title_row=18 title_col=3

# Enter typed under the "needs 80 x 25" message does not start the case unseen; nor does Q end
# the program. Once the window is large enough the title screen waits for its keys.
start small-keys 60 20
expect find "at least 80 x 25"
tm send-keys -t smoke Enter
tm send-keys -t smoke Q
sleep 0.3
tm resize-window -t smoke -x 80 -y 25
expect at $title_row $title_col "To Start A Case PRESS"
sleep 0.5
capture
python3 "$cells" "$dir/pane.txt" at $title_row $title_col "To Start A Case PRESS" >/dev/null ||
  fail "a key typed while the window was too small was acted on"
[[ -s "$dir/status" ]] && fail "Q typed while the window was too small ended the program"
tm send-keys -t smoke Q
ended 0

# Ending the program after resizes leaves nothing of its screen in the terminal, neither in the
# window nor in the lines the window pushed out when it shrank.
for sizes in "100x30 81x26" "60x20 100x30" "120x40 90x28 85x26"; do
  start "clean-${sizes// /-}" 80 25
  expect at $title_row $title_col "To Start A Case PRESS"
  for size in $sizes; do
    tm resize-window -t smoke -x "${size%x*}" -y "${size#*x}"
    sleep 0.3
  done
  expect find "To Start A Case PRESS"
  tm send-keys -t smoke q
  ended 0
  left=$(tm capture-pane -p -S - -t smoke | grep -cv '^ *$')
  ((left == 0)) || { fail "$left lines of the screen left on the terminal"; tm capture-pane -p -S - -t smoke | grep -v '^ *$' | head -5; }
done

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all resize checks passed"
