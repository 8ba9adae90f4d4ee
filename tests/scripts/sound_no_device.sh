#!/usr/bin/env bash
# With no sound device, the speaker of a terminal run falls back without a word: beeps ring the
# bell (auto and bell), tones stay silent, and nothing reaches standard output or standard error
# but the bell, even with the sound library asked to be talkative.
set -euo pipefail
probe="$(dirname "$1")/quorvale_tone_probe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export PULSE_SERVER="unix:$work/no-server-here" PULSE_LOG=4
unset PULSE_LOG_SYSLOG PULSE_LOG_JOURNAL
sounds=$'beep\ntone 750 0.7\ntone 900 8\nbeep\ntone 300 0.7\n'
fail=0
# mode, what standard output must hold
while read -r mode bells; do
  expected=""
  for ((i = 0; i < bells; i++)); do expected+=$'bell\n'; done
  status=0
  printf '%s' "$sounds" | "$probe" --sound "$mode" --wait 0 >"$work/out" 2>"$work/err" || status=$?
  if [[ $status -ne 0 ]]; then echo "FAIL $mode: exit status $status"; fail=1; fi
  if [[ "$(cat "$work/out"; echo .)" != "$expected." ]]; then
    echo "FAIL $mode: standard output was:"; cat "$work/out"; fail=1
  fi
  if [[ -s "$work/err" ]]; then echo "FAIL $mode: standard error was:"; cat "$work/err"; fail=1; fi
done <<'CASES'
auto 2
tones 0
bell 2
off 0
CASES
[[ $fail -eq 0 ]] && echo "no device: bell only, nothing printed"
exit $fail
