#!/usr/bin/env bash
# Drives quorvale in its real terminal inside tmux: the title screen with its glyphs and colours,
# centring in a larger window, the message in a small one, ending with a key, and the terminal
# given back sane after every way out. Usage: terminal_smoke.sh path/to/quorvale
set -u
source "$(dirname "$0")/terminal_common.bash"
pane=smoke

# The pane runs the program through this, which notes the terminal modes before and after and
# how the program ended, then keeps the pane open.
cat > "$work/wrapper.sh" <<'WRAP'
ulimit -c 0 2>/dev/null
stty -a > stty.before
sh -c 'echo $$ > pid; exec "$0"' "$1" 2> stderr.txt
status=$?
stty -a > stty.after
echo "$status" > status
exec sleep 600
WRAP

# start CASE WIDTH HEIGHT TERM LOCALE [ENV...]: a fresh tmux server with the program in its pane.
start() {
  case=$1
  sock="quorvale-smoke-$$-$1"
  dir="$work/$1"
  servers+=("$sock")
  mkdir -p "$dir"
  local width=$2 height=$3 term=$4 locale=$5
  shift 5
  # tmux does not pass TERM from new-session to the pane, so the command sets it.
  tmux -L "$sock" -f /dev/null new-session -d -s smoke -x "$width" -y "$height" -c "$dir" \
    "env TERM=$term LANG=$locale LC_ALL=$locale $* sh '$work/wrapper.sh' '$bin'"
}

flag() { tm display -p -t smoke "#{$1}"; }

# ended STATUS: waits for the program to end and checks how, and that the terminal is sane.
ended() {
  local i
  # Up to a minute: a machine busy with a sanitizer build's other tests is slow to hand keys on.
  for ((i = 0; i < 1200; i++)); do
    [[ -s "$dir/status" ]] && break
    sleep 0.05
  done
  if [[ ! -s "$dir/status" ]]; then
    fail "the program did not end"
    return 1
  fi
  [[ $(cat "$dir/status") == "$1" ]] || fail "exit status $(cat "$dir/status"), expected $1"
  # The window size may have changed on purpose; every mode must be as it was.
  local before after
  before=$(sed 's/rows [0-9]*; columns [0-9]*;//' "$dir/stty.before")
  after=$(sed 's/rows [0-9]*; columns [0-9]*;//' "$dir/stty.after")
  [[ $before == "$after" ]] ||
    fail "terminal modes differ after the run: $(diff <(echo "$before") <(echo "$after") | tr '\n' ' ')"
  [[ $(flag alternate_on) == 0 ]] || fail "still on the alternate screen"
  [[ $(flag cursor_flag) == 1 ]] || fail "cursor left hidden"
  [[ $(flag keypad_flag)$(flag keypad_cursor_flag) == 00 ]] || fail "keypad left in application mode"
}

title_row=18 title_col=3

# 80 x 25, 256 colours, UTF-8: glyphs, colours, a hidden cursor, keys that change nothing send
# nothing, raw mode keeps Ctrl-C/S/Z as keys, q ends.
start title 80 25 xterm-256color C.UTF-8
expect at $title_row $title_col "To Start A Case PRESS" fg=11 bg=4 steady
expect at 1 40 "╔══" fg=11 bg=4
expect at 3 9 "╒═════" fg=11 bg=1
expect at 4 16 "Quorvale" fg=11 bg=1 steady
expect at $title_row 26 "<" bg=4
expect at $title_row 34 ">" fg=11 bg=4
expect at $title_row 27 " Enter←" fg=11 bg=2 blink
[[ $(flag cursor_flag) == 0 ]] || fail "the cursor shows on the title screen"
tm pipe-pane -o -t smoke "cat >> '$dir/output.bin'"
tm send-keys -t smoke x x x 7 C-c C-s C-z C-q Escape F3
tm send-keys -t smoke q
ended 0
grep -q $'\e\\[?1049l' "$dir/output.bin" 2>/dev/null || fail "the pipe did not see the program leave"
bytes=$(wc -c < "$dir/output.bin" 2>/dev/null || echo 0)
# Leaving costs some 70 bytes; a repaint of the screen would cost thousands.
((bytes < 400)) || fail "$bytes bytes sent for keys that change nothing"

# A larger window shows the screen centred, the surround in the border colour (light blue); a
# window too small shows the message; back at 80 x 25 the whole screen is drawn again.
start resize 100 30 xterm-256color C.UTF-8
expect at $((title_row + 2)) $((title_col + 10)) "To Start A Case PRESS" fg=11 bg=4
expect at 3 50 "╔═" fg=11 bg=4
# (capture-pane leaves out blanks that end a line, so only the left of the surround is seen.)
expect at 3 1 "          " bg=12
expect at 27 1 "          " bg=12
tm resize-window -t smoke -x 60 -y 20
expect find "at least 80 x 25"
expect find "60 x 20"
tm resize-window -t smoke -x 80 -y 25
expect at $title_row $title_col "To Start A Case PRESS" fg=11 bg=4
expect at 1 40 "╔══" fg=11 bg=4
expect at 4 9 "│      Quorvale       │" bg=1
expect at 23 40 "╚══" fg=11 bg=4
tm send-keys -t smoke Q
ended 0

# 8 colours and no UTF-8: bright colours are bold, glyphs fall back to ASCII look-alikes; Enter
# leaves the title screen.
start ascii 80 25 xterm C
expect at $title_row $title_col "To Start A Case PRESS" fg=3 bg=4 bold
expect at 1 40 "+--" fg=3 bg=4 bold
expect at 4 16 "Quorvale" fg=3 bg=1 bold
expect at $title_row 27 " Enter<" fg=3 bg=2 bold blink
tm send-keys -t smoke Enter
for ((i = 0; i < 400; i++)); do
  capture
  [[ -s "$dir/status" ]] && break
  python3 "$cells" "$dir/pane.txt" at $title_row $title_col "To Start A Case PRESS" >/dev/null || break
  sleep 0.05
done
((i < 400)) || fail "Enter did not leave the title screen"

# A resize while a field is being edited: the screen is drawn whole again, with what was typed,
# and the field goes on taking keys; SIGTERM there still gives the terminal back sane.
start field 80 25 xterm-256color C.UTF-8
expect at $title_row $title_col "To Start A Case PRESS"
tm send-keys -t smoke Enter
expect find "Type in"
tm send-keys -t smoke Enter
expect find "Set Up Personal"
tm send-keys -t smoke Enter
expect find "CONFIRMED."
tm send-keys -t smoke x
expect at $title_row $title_col "To Start A Case PRESS"
tm send-keys -t smoke Enter
expect find "Type in"
tm send-keys -t smoke Enter
expect find "Input Taxpayer's"
# One typed letter changes one cell (and moves the cursor): it costs tens of bytes, no repaint.
tm pipe-pane -o -t smoke "cat >> '$dir/typed.bin'"
tm send-keys -t smoke -l "j"
expect at 5 13 "J" fg=0 bg=7
tm pipe-pane -t smoke
typed=$(wc -c < "$dir/typed.bin" 2>/dev/null || echo 0)
((typed > 0 && typed < 120)) || fail "$typed bytes sent for one typed letter"
echo "one typed letter: $typed bytes"
tm send-keys -t smoke -l "ane r"
expect at 5 13 "JANE R" fg=0 bg=7
tm resize-window -t smoke -x 60 -y 20
expect find "at least 80 x 25"
tm resize-window -t smoke -x 90 -y 28
# Centred: one row down and five columns in.
expect at 6 18 "JANE R" fg=0 bg=7
expect at 3 25 "Get Taxpayer's Name and Social Security No."
expect at 24 6 "╚═══" fg=15 bg=4
tm send-keys -t smoke -l "oe"
tm send-keys -t smoke Enter
expect at 6 47 "SS No."
expect at 6 18 "JANE ROE" fg=0 bg=7
kill -TERM "$(cat "$dir/pid")"
ended 143

# A UTF-8 locale that is not installed still gets the glyphs.
start missing-locale 80 25 xterm-256color xx_XX.UTF-8
expect at 1 40 "╔══" fg=11 bg=4
tm send-keys -t smoke q
ended 0

# A terminal that cannot place its cursor is refused with a message, and left as it was.
start dumb 80 25 dumb C.UTF-8
ended 1
grep -q "TERM=dumb): it cannot place the cursor" "$dir/stderr.txt" ||
  fail "no message for a terminal without cursor placement: $(cat "$dir/stderr.txt")"

# Signals end the program with the signal's own status and the terminal given back. A sanitizer
# build would report the crash signals itself; these runs look at the plain default action.
sanitizer_off="ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0"
for entry in TERM:143 HUP:129 INT:130 QUIT:131 SEGV:139 ABRT:134; do
  sig=${entry%%:*} status=${entry#*:}
  start "signal-$sig" 80 25 xterm-256color C.UTF-8 "$sanitizer_off"
  expect at $title_row $title_col "To Start A Case PRESS" || continue
  kill -"$sig" "$(cat "$dir/pid")"
  ended "$status"
done

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all terminal checks passed"
