#!/usr/bin/env bash
# Drives quorvale in tmux on page 1 and checks the other ways to a function key: Esc then a
# digit (1 to 9, 0 for F10) and a click on each label of the two key-bar rows give exactly the
# screen (cells, colours, cursor), the tones and the ending of the F-key itself. Esc alone is
# still Esc, clicks beside the labels do nothing, and the mouse mode is on only while the
# program runs: off after a normal end and after SIGTERM, never on with --no-mouse. With
# --cursor-follows the cursor is shown on a prompt that hides it.
# Usage: terminal_fkeys.sh path/to/quorvale
set -u
source "$(dirname "$0")/terminal_common.bash"
sock="quorvale-fkeys-$$"
servers=("$sock")

# Failures name the run.
fail() { echo "FAIL [$run]: $*"; failures=$((failures + 1)); }

clock=1991-03-01T10:00:00
# A case file with its password set up, made by a headless run.
mkdir -p "$work/template"
printf '{Enter}{Enter}{Enter} ' > "$work/setup.keys"
(cd "$work/template" && "$bin" --keys "$work/setup.keys" --clock "$clock") ||
  { echo "FAIL: the headless set-up run failed"; exit 1; }

# The way to page 1, one step a line: the keys tmux sends (a "-l" step is literal text) and the
# same keys in a key script. A headless run of the same script gives the screen after each step.
steps=(
  "Enter|{Enter}"
  "Enter|{Enter}"
  "-l JOHN DOE|JOHN DOE"
  "Enter|{Enter}"
  "-l 123456789|123456789"
  "Enter|{Enter}"
  "F1|{F1}"
  "-l 2|2"
  "-l N|N"
  "-l N|N"
  "Space| "
)
script=""
for step in "${steps[@]}"; do script+="${step#*|}{Snap}"; done
# After page 1: "12", then Esc alone, then 5 typed a moment later (Esc, then the digit 5);
# then 7 after clicks that do nothing.
printf '%s12{Snap}{Esc}{Snap}5{Snap}7{Snap}' "$script" > "$work/way.keys"
mkdir -p "$work/headless"
cp "$work/template/TAXCASES" "$work/headless/"
(cd "$work/headless" && "$bin" --keys "$work/way.keys" --snapshots "$work/way.jsonl" --clock "$clock") ||
  { echo "FAIL: the headless run of the way to page 1 failed"; exit 1; }

cat > "$work/wrapper.sh" <<'WRAP'
sh -c 'echo $$ > pid; exec "$0" "$@"' "$@" 2> stderr.txt
echo "$?" > status
exec sleep 600
WRAP

tm -f /dev/null new-session -d -s fk -x 80 -y 25 -c "$work" "sleep 600"

# start NAME [OPTION...]: the program afresh in the pane, in a folder of its own.
start() {
  run=$1
  shift
  dir="$work/runs/$run"
  mkdir -p "$dir"
  cp "$work/template/TAXCASES" "$dir/"
  tm respawn-pane -k -t fk -c "$dir" \
    "env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 sh '$work/wrapper.sh' '$bin' --clock $clock --sound off --sound-log '$dir/sounds' $*"
}

# The pane as it is shown: cells with their colours, and the cursor.
screen() {
  tm capture-pane -p -e -N -t fk
  tm display -p -t fk '#{cursor_flag} #{cursor_x} #{cursor_y}'
}

# at_snapshot N: waits (up to 20 s) until the pane shows the text of headless snapshot N.
at_snapshot() {
  local i
  for ((i = 0; i < 400; i++)); do
    tm capture-pane -p -N -t fk > "$dir/pane.txt"
    python3 "$cells" "$dir/pane.txt" snapshot "$work/way.jsonl" "$1" >/dev/null && return 0
    sleep 0.05
  done
  fail "step $1: $(python3 "$cells" "$dir/pane.txt" snapshot "$work/way.jsonl" "$1")"
  return 1
}

send_step() {
  local send=${1%%|*}
  if [[ $send == -l* ]]; then
    tm send-keys -t fk -l "${send#-l }"
  else
    # shellcheck disable=SC2086
    tm send-keys -t fk $send
  fi
}

to_page1() {
  local n=0 step
  at_snapshot_title || return 1
  for step in "${steps[@]}"; do
    n=$((n + 1))
    send_step "$step"
    at_snapshot "$n" || return 1
  done
}

at_snapshot_title() {
  local i
  for ((i = 0; i < 400; i++)); do
    tm capture-pane -p -N -t fk | grep -q "To Start A Case" && return 0
    sleep 0.05
  done
  fail "the title screen did not come"
  return 1
}

# settled: waits until the screen has stayed the same for half a second; prints it.
settled() {
  local i last="" now same=0
  for ((i = 0; i < 400; i++)); do
    now=$(screen)
    if [[ $now == "$last" ]]; then
      same=$((same + 1))
      ((same >= 10)) && break
    else
      same=0
      last=$now
    fi
    sleep 0.05
  done
  printf '%s\n' "$now"
}

# becomes FILE: waits (up to 10 s) until the screen is exactly the one in FILE.
becomes() {
  local i
  for ((i = 0; i < 200; i++)); do
    [[ "$(screen)" == "$(cat "$1")" ]] && return 0
    sleep 0.05
  done
  fail "the screen differs from the F-key's: $(diff <(screen) "$1" | head -6 | tr '\n' ' ')"
  return 1
}

ending() { [[ -s "$dir/status" ]] && cat "$dir/status" || echo running; }

# The click on a label: its row and a column inside it.
declare -A label_at=(
  [1]="24 8" [2]="24 25" [3]="24 45" [4]="24 70"
  [5]="25 5" [6]="25 27" [7]="25 47" [8]="25 66"
)
click_bytes() {  # ROW COLUMN [BUTTON]: a press and its release in the SGR form, as hex
  local report b=${3:-0}
  report=$(printf '\e[<%d;%d;%dM\e[<%d;%d;%dm' "$b" "$2" "$1" "$b" "$2" "$1")
  printf '%s' "$report" | od -An -tx1 | tr -s ' \n' ' '
}

# Each row: the F-key, the digit after Esc that stands for it.
while read -r n digit; do
  start "F$n"
  to_page1 || continue
  [[ $(tm display -p -t fk '#{mouse_sgr_flag}#{mouse_standard_flag}') == 11 ]] ||
    fail "the mouse mode is not on while the program runs"
  tm send-keys -t fk "F$n"
  settled > "$work/F$n.screen"
  sleep 0.3
  ref_ending=$(ending)
  ref_sounds=$(cat "$dir/sounds" 2>/dev/null)
  if [[ $n == 8 ]]; then
    # The program ended itself: the mouse mode went with it.
    [[ $ref_ending == 0 ]] || fail "F8 did not end the program normally ($ref_ending)"
    [[ $(tm display -p -t fk '#{mouse_sgr_flag}#{mouse_standard_flag}') == 00 ]] ||
      fail "the mouse mode is still on after the program ended"
  fi

  variants=("Esc $digit")
  [[ -n ${label_at[$n]:-} ]] && variants+=("click")
  for variant in "${variants[@]}"; do
    start "F$n-${variant// /-}"
    to_page1 || continue
    if [[ $variant == click ]]; then
      # shellcheck disable=SC2086
      tm send-keys -t fk -H $(click_bytes ${label_at[$n]})
    else
      # Esc and the digit together, as a terminal sends Alt with a key.
      tm send-keys -t fk -H 1b "$(printf '%x' "'$digit")"
    fi
    becomes "$work/F$n.screen"
    sleep 0.3
    [[ $(ending) == "$ref_ending" ]] || fail "ended '$(ending)' where F$n ended '$ref_ending'"
    [[ $(cat "$dir/sounds" 2>/dev/null) == "$ref_sounds" ]] ||
      fail "sounds '$(tr '\n' ' ' < "$dir/sounds")' where F$n made '$(echo $ref_sounds)'"
  done
done <<'TABLE'
1 1
2 2
3 3
4 4
5 5
6 6
7 7
8 8
9 9
10 0
TABLE

# Esc alone is Esc (it erases the field), and a digit typed after it is the digit; clicks
# beside the labels, on the page, or with another button do nothing.
start esc-and-misses
if to_page1; then
  base=${#steps[@]}
  before=$(cat "$dir/sounds" 2>/dev/null)
  tm send-keys -t fk -l 12
  at_snapshot $((base + 1))
  tm send-keys -t fk Escape
  at_snapshot $((base + 2))
  sleep 0.2
  tm send-keys -t fk -l 5
  at_snapshot $((base + 3))
  # shellcheck disable=SC2046
  for where in "24 15" "24 59" "25 37" "25 80" "10 10" "1 1" "24 8 2" "24 8 1" "25 5 64"; do
    tm send-keys -t fk -H $(click_bytes $where)
  done
  tm send-keys -t fk -l 7
  at_snapshot $((base + 4))
  [[ $(cat "$dir/sounds" 2>/dev/null) == "$before" ]] ||
    fail "sounds for keys and clicks that do nothing: $(diff <(echo "$before") "$dir/sounds" | tr '\n' ' ')"
  # SIGTERM gives the terminal back with the mouse mode off.
  kill -TERM "$(cat "$dir/pid")"
  for ((i = 0; i < 200; i++)); do [[ -s "$dir/status" ]] && break; sleep 0.05; done
  [[ $(ending) == 143 ]] || fail "SIGTERM ended the program with '$(ending)', expected 143"
  [[ $(tm display -p -t fk '#{mouse_sgr_flag}#{mouse_standard_flag}#{alternate_on}') == 000 ]] ||
    fail "mouse mode or alternate screen still on after SIGTERM"
fi

# --no-mouse leaves the mouse to the terminal: no mouse mode.
start no-mouse --no-mouse
if to_page1; then
  [[ $(tm display -p -t fk '#{mouse_sgr_flag}#{mouse_standard_flag}') == 00 ]] ||
    fail "the mouse mode is on with --no-mouse"
fi

# The password prompt hides the cursor; with --cursor-follows the terminal's cursor is shown on
# its field all the same, where the screen's cursor is (snapshot 1).
want=$(python3 -c 'import json,sys; c=json.loads(open(sys.argv[1]).readline())["cursor"]; print(c["visible"], c["column"] - 1, c["row"] - 1)' "$work/way.jsonl")
[[ $want == "False "* ]] || { run=cursor; fail "the password prompt shows its cursor ($want)"; }
for entry in "hidden:0" "follows:1:--cursor-follows"; do
  IFS=: read -r name flag option <<< "$entry"
  start "cursor-$name" $option
  at_snapshot_title || continue
  send_step "${steps[0]}"
  at_snapshot 1 || continue
  sleep 0.2
  got=$(tm display -p -t fk '#{cursor_flag} #{cursor_x} #{cursor_y}')
  echo "password prompt, $name: cursor $got"
  if [[ $flag == 1 ]]; then
    [[ $got == "1 ${want#* }" ]] || fail "cursor '$got', expected shown at '${want#* }'"
  else
    [[ $got == 0* ]] || fail "the cursor shows without --cursor-follows ($got)"
  fi
done

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all function-key checks passed"
