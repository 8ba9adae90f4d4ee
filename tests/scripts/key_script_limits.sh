#!/usr/bin/env bash
# Key scripts that no run can hold: /dev/zero (endless), through --keys and through standard
# input, under a memory limit that an unbounded read would pass at once. Each is a usage error
# (status 2) with a message, never an allocation failure, an abort or the out-of-memory killer.
set -uo pipefail
bin=${1:?usage: key_script_limits.sh path/to/quorvale}
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
work=$(mktemp -d /tmp/quorvale-keys.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

# AddressSanitizer reserves terabytes of address space: a limit on it cannot hold there.
if ldd "$bin" 2>/dev/null | grep -q libasan; then
  limit=()
  echo "note: sanitizer build: no ulimit -v" >&2
else
  limit=(ulimit -v 400000)  # about 390 MiB: the 64 MiB of a script at its limit fit
fi

# expect NAME STATUS MESSAGE COMMAND: COMMAND (run by bash, with the limit) ends with STATUS
# and says MESSAGE on standard error.
expect() {
  local name=$1 status=$2 message=$3 command=$4 got
  timeout 60 bash -c "${limit[*]:+${limit[*]};} $command" >"$name.out" 2>"$name.err"
  got=$?
  [[ $got -eq $status ]] || fail "$name: exit status $got, expected $status ($(head -c 300 "$name.err"))"
  grep -qF -- "$message" "$name.err" || fail "$name: '$message' not said: $(head -c 300 "$name.err")"
  echo "$name: status $got, $(head -c 120 "$name.err" | head -1)"
}

expect zero 2 "the key script /dev/zero is larger than 64 MiB" "'$bin' --keys /dev/zero"
expect stdin 2 "the key script from standard input is larger than 64 MiB" "'$bin' --keys - </dev/zero"
mkdir folder
expect folder 2 "the key script folder is a folder" "'$bin' --keys folder"
printf 'ABC{Enter}\xC1\x81' >overlong.keys
expect overlong 2 "line 1, column 11: not valid UTF-8 text (bytes C1 81)" "'$bin' --keys overlong.keys"
# At the limit exactly: read whole, and refused for what it holds (NUL is no key).
truncate -s $((64 << 20)) limit.keys
expect at-limit 2 "line 1, column 1:" "'$bin' --keys limit.keys"
# Within the limit but too many keys to hold under the memory limit: still a usage error.
if [[ ${#limit[@]} -gt 0 ]]; then
  head -c $((64 << 20)) /dev/zero | tr '\0' a >letters.keys
  expect letters 2 "too large to hold in memory" "'$bin' --keys letters.keys"
fi

((failures == 0)) || { echo "$failures check(s) failed" >&2; exit 1; }
