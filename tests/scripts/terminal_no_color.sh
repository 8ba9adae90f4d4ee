#!/usr/bin/env bash
# Drives quorvale in tmux with NO_COLOR set, and with --no-color: no colour code reaches the
# terminal and every cell is in its default colours, while the fields, bars and prompts are
# still told apart (a field in reverse, a prompt blinking). An empty NO_COLOR is not set.
# Usage: terminal_no_color.sh path/to/quorvale
set -u
source "$(dirname "$0")/terminal_common.bash"
pane=nc

# start CASE ENV OPTIONS: a fresh tmux server with the program in its pane.
start() {
  case=$1
  sock="quorvale-nocolor-$$-$1"
  dir="$work/$1"
  servers+=("$sock")
  mkdir -p "$dir"
  # The program starts once the pipe sees the pane, so that all of its output is looked at.
  tmux -L "$sock" -f /dev/null new-session -d -s nc -x 80 -y 25 -c "$dir" \
    "while [ ! -e go ]; do sleep 0.05; done; env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 $2 '$bin' --sound off $3; echo \$? > status; exec sleep 600"
  tm pipe-pane -o -t nc "cat >> '$dir/output.bin'"
  touch "$dir/go"
}

# Colour codes of any kind (8, 16, 256 and direct colours, and the default-colour ones), in
# what the program sent.
colour_codes() {
  python3 - "$1" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read().decode("utf-8", "replace")
found = []
for m in re.finditer(r"\x1b\[([0-9;:]*)m", data):
    codes = [int(p) for p in re.split(r"[;:]", m.group(1)) if p.isdigit()]
    found += [c for c in codes if 30 <= c <= 49 or 90 <= c <= 107]
print(" ".join(map(str, sorted(set(found)))))
PY
}

for entry in "env:NO_COLOR=1:" "option::--no-color"; do
  IFS=: read -r name env option <<< "$entry"
  start "$name" "$env" "$option"
  # The title screen: yellow text is bold, the red box and the green key reversed, the key's
  # prompt still blinks.
  expect at 18 3 "To Start A Case PRESS" bold
  expect at 3 9 "╒═════" reverse
  expect at 18 27 " Enter←" reverse blink
  tm send-keys -t nc Enter
  expect find "Type in"
  tm send-keys -t nc Enter
  expect find "Set Up Personal"
  tm send-keys -t nc Enter
  expect find "CONFIRMED."
  tm send-keys -t nc Space
  expect find "To Start A Case"
  tm send-keys -t nc Enter
  expect find "Type in"
  tm send-keys -t nc Enter
  expect find "Input Taxpayer's"
  tm send-keys -t nc -l "jane"
  # The field of the name prompt, black on white in colour, is reverse here; the words beside
  # it are plain.
  expect at 5 13 "JANE" reverse
  expect at 5 13 "JANE    " reverse
  expect find "Input Taxpayer's"
  expect colours
  tm send-keys -t nc F8
  for ((i = 0; i < 400; i++)); do [[ -s "$dir/status" ]] && break; sleep 0.05; done
  [[ $(cat "$dir/status" 2>/dev/null) == 0 ]] || fail "the program did not end normally"
  # Everything sent from the start to the end, the giving back of the terminal included.
  sleep 0.2
  tm pipe-pane -t nc
  codes=$(colour_codes "$dir/output.bin")
  [[ -z $codes ]] || fail "colour codes were sent: $codes"
  grep -q $'\e\\[?1049l' "$dir/output.bin" || fail "the pipe did not see the program leave"
done

# Without either, the same screen is in colour; an empty NO_COLOR counts as not set.
start colour "NO_COLOR=" ""
expect at 18 3 "To Start A Case PRESS" fg=11 bg=4
tm pipe-pane -t nc
[[ -n $(colour_codes "$dir/output.bin") ]] || fail "no colour codes in a colour run"
tm send-keys -t nc q

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all no-colour checks passed"
