#!/usr/bin/env bash
# The manual page and the shell completions are written by the build from the command table
# (quorvale_docgen); this checks what it wrote: no hand-kept copy is left in the source tree,
# the page renders without a warning and names every option --help names (the program's and
# each subcommand's), and the completions work: the bash one in a bare bash (no
# bash-completion helpers), the zsh one parses.
# Usage: docs_agree.sh path/to/quorvale (the build folder holds quorvale.1 and completions/)
set -u
bin=${1:?usage: docs_agree.sh path/to/quorvale}
build=$(cd "$(dirname "$bin")" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v python3 >/dev/null || { echo "python3 is not installed: skipped"; exit 77; }
command -v man >/dev/null || { echo "man is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

page=$build/quorvale.1
bash_completion=$build/completions/quorvale.bash
zsh_completion=$build/completions/_quorvale
for f in "$page" "$bash_completion" "$zsh_completion"; do
  [[ -s $f ]] || fail "the build did not write $f"
done
for f in docs/quorvale.1 completions/quorvale.bash completions/_quorvale; do
  [[ -e $root/$f ]] && fail "$f is kept by hand beside the generated one"
done

MANWIDTH=80 man --warnings -l "$page" 2> "$work/man.err" | col -bx > "$work/man.txt"
[[ -s "$work/man.txt" ]] || fail "man could not show the page: $(cat "$work/man.err")"
grep -v '^$' "$work/man.err" && fail "man warned about the page"
[[ $(grep -v "^$" "$work/man.txt" | tail -1) == "$("$bin" --version) "* ]] ||
  fail "the page's footer does not carry the version of --version"

# Every option of each --help, in the page's section of that command.
for command in "" taxsim whatif export import; do
  # shellcheck disable=SC2086
  "$bin" $command --help > "$work/help.txt" || fail "quorvale $command --help failed"
  python3 - "$work/help.txt" "$work/man.txt" "$command" <<'PY' || failures=$((failures + 1))
import re, sys
help_text, man_text = (open(p, encoding="utf-8").read() for p in sys.argv[1:3])
command = sys.argv[3]
if command:
    section = man_text.split("\n   quorvale " + command + "\n", 1)[1].split("\n   quorvale ", 1)[0]
else:
    section = man_text.split("\nOPTIONS\n", 1)[1].split("\nKEYS\n", 1)[0]
def entries(lines, indent):
    return {m.group(1) for m in (re.match(r"^" + indent + r"((?:-[a-z], )?--[a-z-]+(?: \S+)?)", l)
                                 for l in lines) if m}
help_opts = entries(help_text.splitlines(), "  ")
man_opts = entries(section.splitlines(), " {7}")
ok = len(help_opts) >= 3 and help_opts == man_opts
if not ok:
    print(f"FAIL: quorvale {command} --help names {sorted(help_opts)}, the page {sorted(man_opts)}")
sys.exit(0 if ok else 1)
PY
done

# The bash completion at work in a bare bash: what it completes for the last of WORDS.
complete_words() {
  bash --norc --noprofile -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _quorvale; for w in "${COMPREPLY[@]}"; do echo "$w"; done' \
    _ "$bash_completion" "$@" | sort | tr '\n' ' '
}
expect() {  # EXPECTED WORDS...
  local expected=$1
  shift
  local got
  got=$(complete_words "$@")
  [[ $got == "$expected" ]] || fail "'$*' completes to '$got', not '$expected'"
}
expect "export " quorvale ex
expect "--case " quorvale whatif --ca
expect "csv json " quorvale export --format ""
expect "csv " quorvale export --format=c
expect "csv json " quorvale export --format = ""
expect "1 10 11 12 13 14 15 16 17 19 2 3 4 5 7 9 " quorvale whatif --line ""
expect "--sound --sound-log --sound-wav " quorvale --sou
expect "auto bell off tones " quorvale --sound ""
expect "bell " quorvale --sound=b
expect "--no-color --no-mouse " quorvale --no-
expect "--file --format " quorvale export --f
expect "" quorvale whatif --case ""
grep -Eq '_init_completion|_filedir|_get_comp_words_by_ref' "$bash_completion" &&
  fail "the bash completion uses helpers of the bash-completion package"

if command -v zsh >/dev/null; then
  zsh -n "$zsh_completion" || fail "the zsh completion does not parse"
fi

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the manual page and the completions are the command table's"
