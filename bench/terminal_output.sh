#!/usr/bin/env bash
# What the terminal costs: the bytes (and write calls) quorvale sends for one key on page 1
# (a digit, Backspace, Enter, F1), each beside the changed-cell minimum, and the start-up time
# of a headless run with an empty key script beside a C++ program that does nothing.
# A benchmark, not a test: it prints figures and the goals beside them.
#   bench/terminal_output.sh path/to/quorvale [start-up runs, default 200]
set -u
bin=${1:?usage: terminal_output.sh path/to/quorvale [runs]}
runs=${2:-200}
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
root=$(cd "$(dirname "$0")/.." && pwd)
cells="$root/tests/scripts/terminal_cells.py"
for tool in tmux python3 g++; do
  command -v "$tool" >/dev/null || { echo "$tool is needed"; exit 1; }
done
unset TMUX
work=$(mktemp -d)
sock="quorvale-bench-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
tm() { tmux -L "$sock" "$@"; }
clock=1991-03-01T10:00:00

# The keys to page 1's first field, and then the measured ones; a headless run of the same keys
# gives the screen before and after each.
steps=("Enter|{Enter}" "Enter|{Enter}" "-l JOHN DOE|JOHN DOE" "Enter|{Enter}"
  "-l 123456789|123456789" "Enter|{Enter}" "F1|{F1}" "-l 2|2" "-l N|N" "-l N|N" "Space| ")
measured=("digit|-l 5|5" "Backspace|BSpace|{BkSp}" "-|-l 5|5" "Enter|Enter|{Enter}" "F1|F1|{F1}")
script=""
for step in "${steps[@]}"; do script+="${step#*|}{Snap}"; done
for m in "${measured[@]}"; do script+="${m##*|}{Snap}"; done
mkdir -p "$work/run"
printf '{Enter}{Enter}{Enter} ' > "$work/setup.keys"
(cd "$work/run" && "$bin" --keys "$work/setup.keys" --clock $clock) || exit 1
printf '%s' "$script" > "$work/all.keys"
cp -r "$work/run" "$work/headless"
(cd "$work/headless" && "$bin" --keys "$work/all.keys" --snapshots "$work/all.jsonl" --clock $clock) || exit 1

at_snapshot() {
  local i
  for ((i = 0; i < 400; i++)); do
    tm capture-pane -p -N -t b > "$work/pane.txt"
    python3 "$cells" "$work/pane.txt" snapshot "$work/all.jsonl" "$1" >/dev/null && return 0
    sleep 0.02
  done
  echo "the terminal never showed snapshot $1: $(python3 "$cells" "$work/pane.txt" snapshot "$work/all.jsonl" "$1")"
  exit 1
}
send() {
  if [[ $1 == -l* ]]; then tm send-keys -t b -l "${1#-l }"; else tm send-keys -t b $1; fi
}

cat > "$work/wrapper.sh" <<'WRAP'
echo $$ > pid
exec "$@"
WRAP
tm -f /dev/null new-session -d -s b -x 80 -y 25 -c "$work/run" \
  "env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 sh '$work/wrapper.sh' '$bin' --clock $clock --sound off; exec sleep 600"
for ((i = 0; i < 400; i++)); do tm capture-pane -p -t b | grep -q "To Start A Case" && break; sleep 0.02; done
n=0
for step in "${steps[@]}"; do
  n=$((n + 1))
  send "${step%%|*}"
  at_snapshot $n
done
pid=$(cat "$work/run/pid")
have_strace=0
command -v strace >/dev/null && have_strace=1

echo "Bytes sent for one key on page 1 (xterm-256color, UTF-8), beside the changed-cell minimum:"
printf '  %-10s %7s %9s %7s %7s\n' key bytes minimum ratio writes
for m in "${measured[@]}"; do
  IFS='|' read -r name keys _ <<< "$m"
  n=$((n + 1))
  if [[ $name == - ]]; then
    send "$keys"
    at_snapshot $n
    continue
  fi
  rm -f "$work/out.bin" "$work/strace.txt"
  if ((have_strace)); then
    strace -q -p "$pid" -e trace=write -o "$work/strace.txt" &
    tracer=$!
    sleep 0.3
  fi
  tm pipe-pane -o -t b "cat >> '$work/out.bin'"
  sleep 0.1
  send "$keys"
  at_snapshot $n
  sleep 0.3
  tm pipe-pane -t b
  if ((have_strace)); then
    kill "$tracer" 2>/dev/null
    wait "$tracer" 2>/dev/null
  fi
  bytes=$(wc -c < "$work/out.bin" 2>/dev/null || echo 0)
  [[ -n ${BENCH_SHOW_BYTES:-} ]] && { echo "  $name:"; cat -v "$work/out.bin"; echo; }
  writes="-"
  ((have_strace)) && writes=$(grep -c '^write(1,' "$work/strace.txt" 2>/dev/null)
  minimum=$(python3 - "$work/all.jsonl" $((n - 1)) $n <<'PY'
import json, sys
snaps = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
a, b = snaps[int(sys.argv[2]) - 1], snaps[int(sys.argv[3]) - 1]
# xterm-256color: cup is ESC [ row ; col H; a colour is ESC [ 3x m / 9x m and ESC [ 4x m.
def cup(r, c): return len(f"\x1b[{r};{c}H")
def cell(s, r, c): return (s["text"][r][c], s["fg"][r][c], s["bg"][r][c], s["blink"][r][c])
total = 0
end = None
for r in range(25):
    c = 0
    while c < 80:
        if cell(a, r, c) == cell(b, r, c):
            c += 1
            continue
        total += cup(r + 1, c + 1) + 10  # one move and one colour change for the run
        while c < 80 and cell(a, r, c) != cell(b, r, c):
            total += len(b["text"][r][c].encode("utf-8")) + (4 if b["blink"][r][c] == "1" and (c == 0 or b["blink"][r][c - 1] != "1") else 0)
            c += 1
        end = (r + 1, c + 1)
cur = b["cursor"]
if cur["visible"] and (cur["row"], cur["column"]) != end:
    total += cup(cur["row"], cur["column"])
if cur["visible"] != a["cursor"]["visible"]:
    total += len("\x1b[?12l\x1b[?25h") if cur["visible"] else len("\x1b[?25l")
print(total)
PY
)
  ratio=$(python3 -c "print(f'{$bytes / max($minimum, 1):.2f}')")
  printf '  %-10s %7d %9d %7s %7s\n' "$name" "$bytes" "$minimum" "$ratio" "$writes"
done
echo "  goal: a digit and a Backspace within 1.2x of the minimum; one write per refresh"

# Start-up: quorvale --keys with an empty script (it draws the title screen and ends) beside a
# C++ program that does nothing and links only the standard library.
printf '#include <iostream>\nint main() {}\n' > "$work/empty.cpp"
g++ -O2 -o "$work/empty" "$work/empty.cpp" || exit 1
: > "$work/empty.keys"
mkdir -p "$work/start"
python3 - "$runs" "$bin" "$work/empty" "$work/empty.keys" "$work/start" <<'PY'
import statistics, subprocess, sys, time
runs, quorvale, empty, keys, folder = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
def timed(cmd):
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        subprocess.run(cmd, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        times.append(time.perf_counter() - t)
    return statistics.median(times) * 1000, min(times) * 1000
for cmd in ([empty], [quorvale, "--keys", keys]):
    timed(cmd[:])  # warm the caches
q_med, q_min = timed([quorvale, "--keys", keys])
e_med, e_min = timed([empty])
print(f"Start-up over {runs} runs (median, fastest):")
print(f"  quorvale --keys empty      {q_med:6.2f} ms  {q_min:6.2f} ms")
print(f"  empty C++ program          {e_med:6.2f} ms  {e_min:6.2f} ms")
print(f"  ratio                      {q_med / e_med:6.2f}x    {q_min / e_min:6.2f}x   (goal: within 2x)")
PY
