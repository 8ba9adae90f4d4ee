#!/usr/bin/env bash
# A headless run never opens a sound device and behaves the same whatever --sound says: the same
# snapshots, the same sound log, nothing on standard error. --sound-wav adds a WAV file holding
# exactly the sounds of the log, in order.
set -euo pipefail
quorvale=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# A live-looking sound server that is not there: a headless run must not even try it.
export PULSE_SERVER="unix:$work/no-server-here" PULSE_LOG=4

# Keys the title screen ignores, then on into a case as far as this build goes.
printf "x{Snap}{Enter}{Snap}{Enter}{Snap}{F9}{Snap}" >keys.txt
run() {  # name, options...
  local name=$1; shift
  mkdir -p "$name"
  (cd "$name" && "$quorvale" --keys ../keys.txt --clock 1991-03-15T13:05:00 \
      --snapshots snaps.jsonl --sound-log sounds.log "$@" >out.txt 2>err.txt; echo $? >status)
}
run plain
run auto --sound auto
run tones --sound tones --sound-wav run.wav
run bell --sound bell
run off --sound off --sound-wav run.wav

fail=0
for name in auto tones bell off; do
  for file in snaps.jsonl sounds.log out.txt err.txt status; do
    if ! cmp -s "plain/$file" "$name/$file"; then
      echo "FAIL --sound $name changed $file:"; diff "plain/$file" "$name/$file" | head -20; fail=1
    fi
  done
done

# The WAV file: 48 kHz 16-bit mono, as long as the tones of the log together.
expected=$(awk '$1 == "beep" { t = 3 } $1 == "tone" { t = $3 }
                { n += int(t / 18.2 * 48000 + 0.5) } END { print n + 0 }' plain/sounds.log)
for name in tones off; do
  python3 - "$name/run.wav" "$expected" <<'PY' || fail=1
import sys, wave
with wave.open(sys.argv[1]) as w:
    shape = (w.getnchannels(), w.getsampwidth(), w.getframerate())
    frames = w.getnframes()
if shape != (1, 2, 48000) or frames != int(sys.argv[2]):
    print("FAIL %s: %s channels/bytes/rate, %d frames, expected %s" % (sys.argv[1], shape, frames, sys.argv[2]))
    sys.exit(1)
PY
done
[[ $fail -eq 0 ]] && echo "headless runs unchanged by --sound; WAV holds $expected samples"
exit $fail
