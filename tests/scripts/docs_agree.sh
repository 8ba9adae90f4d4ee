#!/usr/bin/env bash
# The options of `quorvale --help`, of the manual page and of the bash and zsh completions are
# the same, each taking a value or not alike, with the same fixed values where an option has
# them (--sound auto|tones|bell|off); and the bash completion completes them when asked.
# Usage: docs_agree.sh path/to/quorvale
set -u
bin=${1:?usage: docs_agree.sh path/to/quorvale}
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v python3 >/dev/null || { echo "python3 is not installed: skipped"; exit 77; }
command -v man >/dev/null || { echo "man is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$bin" --help > "$work/help.txt" || fail "--help failed"
MANWIDTH=120 man -l "$root/docs/quorvale.1" 2> "$work/man.err" | col -b > "$work/man.txt"
[[ -s "$work/man.txt" ]] || fail "man could not show the page: $(cat "$work/man.err")"
grep -v '^$' "$work/man.err" && fail "man warned about the page"

python3 - "$work/help.txt" "$work/man.txt" "$root/completions/quorvale.bash" \
  "$root/completions/_quorvale" <<'PY' || failures=$((failures + 1))
import re, sys

help_text, man_text, bash_text, zsh_text = (open(p, encoding="utf-8").read() for p in sys.argv[1:])

def with_values(metavar):
    """What an option takes: None (no value), "any", or the fixed values."""
    if metavar is None:
        return None
    return tuple(metavar.split("|")) if "|" in metavar else "any"

def entries(lines, indent):
    found = {}
    for line in lines:
        m = re.match(r"^" + indent + r"((?:-[a-z], )?--[a-z-]+)(?: (\S+))?(?:\s{2,}|$)", line)
        if not m:
            continue
        for name in m.group(1).split(", "):
            found[name] = with_values(m.group(2))
    return found

help_opts = entries(help_text.splitlines(), "  ")
man_section = man_text.split("\nOPTIONS\n", 1)[1].split("\nKEYS\n", 1)[0]
man_opts = entries(man_section.splitlines(), " {7}")

# bash: the list of options, and the value each case of $prev completes.
words = re.search(r'local options="([^"]*)"', bash_text).group(1).split()
bash_opts = {w: None for w in words}
for case, body in re.findall(r"\n\s+([-a-z |]+)\)\n(.*?);;", bash_text, re.S):
    fixed = re.search(r'compgen -W "([^"]*)"', body)
    for name in (n.strip() for n in case.split("|")):
        bash_opts[name] = tuple(fixed.group(1).split()) if fixed else "any"

# zsh: one spec per option, '--name=[...]:what:action' for those with a value.
zsh_opts = {}
for spec in re.findall(r"'((?:\([^)]*\))?[^']*)'(?:\{([^}]*)\})?", zsh_text):
    text, brace = spec
    m = re.match(r"^(?:\([^)]*\))?(--[a-z-]+)?(=)?\[", text)
    names = brace.split(",") if brace else ([m.group(1)] if m and m.group(1) else [])
    if not names:
        continue
    takes = None
    if m and m.group(2):
        action = text.split("]", 1)[1].split(":", 2)[2] if text.count(":") >= 2 else ""
        fixed = re.match(r"^\((.*)\)$", action.strip())
        takes = tuple(fixed.group(1).split()) if fixed else "any"
    for n in names:
        zsh_opts[n] = takes

ok = True
for name, opts in (("manual page", man_opts), ("bash completion", bash_opts),
                   ("zsh completion", zsh_opts)):
    if opts != help_opts:
        ok = False
        for o in sorted(set(help_opts) | set(opts)):
            if o not in opts:
                print(f"FAIL: {o} is in --help but not in the {name}")
            elif o not in help_opts:
                print(f"FAIL: {o} is in the {name} but not in --help")
            elif opts[o] != help_opts[o]:
                print(f"FAIL: {o} takes {opts[o]} in the {name}, {help_opts[o]} in --help")
if len(help_opts) < 10:
    ok = False
    print(f"FAIL: only {len(help_opts)} options read from --help: {sorted(help_opts)}")
sys.exit(0 if ok else 1)
PY

# The bash completion at work.
complete_words() {  # WORDS...: what bash completes for the last of them
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _quorvale; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$root/completions/quorvale.bash" "$@" | sort | tr '\n' ' '
}
[[ $(complete_words quorvale --sou) == "--sound --sound-log --sound-wav " ]] ||
  fail "quorvale --sou completes to '$(complete_words quorvale --sou)'"
[[ $(complete_words quorvale --sound "") == "auto bell off tones " ]] ||
  fail "quorvale --sound completes to '$(complete_words quorvale --sound "")'"
[[ $(complete_words quorvale --sound=b) == "bell " ]] ||
  fail "quorvale --sound=b completes to '$(complete_words quorvale --sound=b)'"
[[ $(complete_words quorvale --no-) == "--no-color --no-mouse " ]] ||
  fail "quorvale --no- completes to '$(complete_words quorvale --no-)'"
if command -v zsh >/dev/null; then
  zsh -n "$root/completions/_quorvale" || fail "the zsh completion does not parse"
fi

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "--help, the manual page and the completions agree"
