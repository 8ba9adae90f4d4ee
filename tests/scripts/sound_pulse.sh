#!/usr/bin/env bash
# The real playback path, end to end: tones go through the speaker of a terminal run to a private
# PulseAudio server whose only sink is a null sink, and are recorded from the sink's monitor.
# The recording must hold the tones in the order asked, at the pitches and lengths asked.
set -euo pipefail
probe="$(cd "$(dirname "$1")" && pwd)/quorvale_tone_probe"
here=$(cd "$(dirname "$0")" && pwd)
segments="$here/../console/sound/tone_segments.py"

for tool in pulseaudio parec pactl python3 timeout; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
server=""
cleanup() {
  [[ -n "$server" ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A server of our own: its own runtime and home folders, so nothing of a desktop session is used.
mkdir -p "$work/runtime" "$work/xdg" "$work/home"
chmod 700 "$work/runtime" "$work/xdg"
export PULSE_RUNTIME_PATH="$work/runtime" XDG_RUNTIME_DIR="$work/xdg" HOME="$work/home"
export PULSE_SERVER="unix:$work/native"
unset PULSE_SINK PULSE_SOURCE DISPLAY
# No rewinds: a rewound start of a tone is played but never reaches the monitor.
cat >"$work/test.pa" <<PA
load-module module-null-sink sink_name=quorvale_test rate=48000 channels=1 norewinds=1
load-module module-native-protocol-unix socket=$work/native auth-anonymous=1
set-default-sink quorvale_test
PA
pulseaudio --daemonize=no -n --exit-idle-time=-1 --log-target=stderr -F "$work/test.pa" \
  </dev/null >"$work/server.log" 2>&1 &
server=$!
for ((i = 0; i < 200; i++)); do
  pactl info >/dev/null 2>&1 && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
if ! pactl info >/dev/null 2>&1; then
  echo "skipped: the PulseAudio test server did not start:"
  grep -v '^W:' "$work/server.log" | tail -5
  exit 77
fi

# Records the monitor while the probe plays what is on standard input; args go to the probe.
# Leaves the tones it heard, one "HZ MS" a line, in $work/heard.
record() {
  parec -d quorvale_test.monitor --rate=48000 --channels=1 --format=s16le --latency-msec=10 \
    >"$work/recording.raw" 2>"$work/parec.err" &
  local recorder=$!
  for ((i = 0; i < 200; i++)); do
    [[ -n "$(pactl list short source-outputs 2>/dev/null)" ]] && break
    sleep 0.05
  done
  local status=0
  "$probe" --sound auto --report "$work/report" "$@" >"$work/out" 2>"$work/err" || status=$?
  # An interrupted parec writes out what it holds; a terminated one may not.
  kill -INT "$recorder"
  wait "$recorder" || true
  python3 "$segments" "$work/recording.raw" >"$work/heard"
  if [[ $status -ne 0 || -s "$work/out" || -s "$work/err" ]]; then
    echo "FAIL: the probe ended with status $status, printing:"; cat "$work/out" "$work/err"
    return 1
  fi
}

fail=0

# 1. Tones in order, back to back, the beep among them.
printf 'tone 750 0.7\ntone 900 8\nbeep\ntone 300 0.7\ntone 450 0.7\ntone 600 0.7\n' |
  record || fail=1
python3 - "$work/heard" <<'PY' || fail=1
import sys
expected = [(750, 38), (900, 440), (800, 165), (300, 38), (450, 38), (600, 38)]
heard = [tuple(map(float, line.split())) for line in open(sys.argv[1])]
ok = len(heard) == len(expected) and all(
    abs(hz - ehz) <= ehz * 0.02 and abs(ms - ems) <= 12
    for (hz, ms), (ehz, ems) in zip(heard, expected))
print(("" if ok else "FAIL: ") + "heard " + ", ".join("%g Hz %g ms" % t for t in heard))
sys.exit(0 if ok else 1)
PY

# 2. A burst of 10,000 tones, left after a second and a half: what is heard is the start of the
#    burst in order with none skipped, and the probe ends with the rest still queued.
# Pitches climb by 15 % and start again every 20 tones, so neighbours are always told apart.
python3 -c 'for i in range(10000): print("tone %.1f 0.7" % (400 * 1.15 ** (i % 20)))' |
  record --wait 1.5 || fail=1
python3 - "$work/heard" <<'PY' || fail=1
import sys
heard = [float(line.split()[0]) for line in open(sys.argv[1])]
ok = len(heard) >= 20 and all(abs(hz - 400 * 1.15 ** (k % 20)) <= 400 * 1.15 ** (k % 20) * 0.02
                              for k, hz in enumerate(heard))
print(("" if ok else "FAIL: ") + "burst: heard %d tones in order: %s" %
      (len(heard), " ".join("%g" % h for h in heard)))
sys.exit(0 if ok else 1)
PY
echo "burst: $(cat "$work/report") with tones still queued"

# 3. A run that ends right after a tone (as F8 does) still lets that tone be heard in full.
printf 'tone 650 0.7\n' | record --wait 0 || fail=1
if [[ "$(cat "$work/heard")" =~ ^6[45][0-9]\ (3[0-9]|4[0-9])$ ]]; then
  echo "the last tone before the end: heard $(cat "$work/heard") ms"
else
  echo "FAIL: the last tone before the end: heard '$(cat "$work/heard")', expected 650 Hz 38 ms"
  fail=1
fi

# 4. The server goes away in the middle of a tone: the probe goes on, quietly, and ends normally.
{
  printf 'tone 900 8\ntone 900 8\ntone 900 8\n'
  for ((i = 0; i < 200; i++)); do
    [[ -n "$(pactl list short sink-inputs 2>/dev/null)" ]] && break
    sleep 0.05
  done
  kill -TERM "$server"
  printf 'beep\ntone 750 0.7\n'
} | { status=0; "$probe" --sound auto >"$work/out" 2>"$work/err" || status=$?; echo $status >"$work/status"; }
{ wait "$server" || true; } 2>/dev/null
server=""
if [[ "$(cat "$work/status")" != 0 || -s "$work/err" ]] || grep -qv '^bell$' "$work/out"; then
  echo "FAIL: after the server went away the probe ended with status $(cat "$work/status"):"
  cat "$work/out" "$work/err"; fail=1
else
  echo "server gone mid-tone: the run went on and ended normally"
fi
exit $fail
