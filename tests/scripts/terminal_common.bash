# What every check of the program in its real terminal (inside tmux) starts with. Sourced with
# the program's path as its first argument; sets
#   bin    the program's whole path
#   cells  terminal_cells.py, which reads a captured pane
#   work   a scratch folder
# and an empty list `servers` of the tmux servers (-L names) the check starts. The servers and
# the folder are ended when the check exits. Without tmux, or without python3 when
# TERMINAL_CHECK_PYTHON is not "no", the check is skipped.
bin=${1:?usage: $(basename "$0") path/to/quorvale}
command -v tmux >/dev/null || { echo "tmux is not installed: skipped"; exit 77; }
if [[ ${TERMINAL_CHECK_PYTHON:-yes} != no ]]; then
  command -v python3 >/dev/null || { echo "python3 is not installed: skipped"; exit 77; }
fi
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
cells="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/terminal_cells.py"
unset TMUX

work=$(mktemp -d)
servers=()
cleanup() {
  for s in "${servers[@]}"; do tmux -L "$s" kill-server 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# The helpers of the checks, on the tmux server `sock`, its pane `pane` and the folder `dir` of
# the run being checked (the check sets the three). `case`, when set, names the run in failures.
failures=0
fail() { echo "FAIL${case:+ [$case]}: $*"; failures=$((failures + 1)); }
tm() { tmux -L "$sock" "$@"; }
capture() { tm capture-pane -p -e -N -t "$pane" > "$dir/pane.txt"; }

# expect CHECK...: polls the pane (up to 20 s) until terminal_cells.py accepts it.
expect() {
  local i
  for ((i = 0; i < 400; i++)); do
    capture
    python3 "$cells" "$dir/pane.txt" "$@" >/dev/null && return 0
    sleep 0.05
  done
  fail "$(python3 "$cells" "$dir/pane.txt" "$@")"
  echo "--- pane:"; tm capture-pane -p -t "$pane"; echo "---"
  return 1
}
