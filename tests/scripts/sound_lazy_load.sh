#!/usr/bin/env bash
# The sound library (libpulse-simple and the libraries it pulls in) is not linked: it is loaded
# only when a sound device is wanted. A headless run, --version, --help and a terminal run with
# --sound off or --sound bell load none of it; a terminal run with --sound tones does (the
# check below sees a load when there is one); where it cannot be used, beeps ring the bell.
# Usage: sound_lazy_load.sh path/to/quorvale
set -u
bin=${1:?usage: sound_lazy_load.sh path/to/quorvale}
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
work=$(mktemp -d)
sock="quorvale-lazy-$$"
cleanup() {
  if command -v tmux >/dev/null; then
    for run in off bell tones; do tmux -L "$sock-$run" kill-server 2>/dev/null; done
  fi
  rm -rf "$work"
}
trap cleanup EXIT
unset TMUX
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ldd "$bin" | grep -qi pulse; then fail "the program is linked with the sound library: $(ldd "$bin" | grep -i pulse | tr '\n' ' ')"; fi

# loaded NAME: the sound libraries the dynamic loader reported for run NAME.
loaded() { cat "$work/ld-$1".* 2>/dev/null | grep -oE 'file=[^ ]*(pulse|sndfile)[^ ]*' | sort -u | tr '\n' ' '; }

cd "$work"
printf '{Enter}{Enter}{Enter} {F8}' > keys.txt
LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld-headless" "$bin" --keys keys.txt --sound-log s.log >/dev/null ||
  fail "the headless run failed"
LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld-version" "$bin" --version >/dev/null || fail "--version failed"
LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld-help" "$bin" --help >/dev/null || fail "--help failed"
for run in headless version help; do
  ls "$work/ld-$run".* >/dev/null 2>&1 || fail "$run: the loader said nothing (LD_DEBUG not honoured?)"
  [[ -z $(loaded "$run") ]] || fail "$run loaded $(loaded "$run")"
done

if ! command -v tmux >/dev/null; then
  echo "tmux is not installed: the terminal runs are skipped"
else
  # term_run NAME MODE: the program in a terminal with --sound MODE, ended with q at the title.
  # Each run has a server of its own: a new session started on the socket of a server that is
  # still going away (a loaded machine) would find it exiting.
  term_run() {
    local server="$sock-$1"
    rm -f status
    tmux -L "$server" -f /dev/null new-session -d -s lazy -x 80 -y 25 -c "$work" \
      "env TERM=xterm-256color LD_DEBUG=files LD_DEBUG_OUTPUT='$work/ld-$1' PULSE_SERVER='unix:$work/none' '$bin' --sound $2; echo \$? > status; exec sleep 600"
    local i
    for ((i = 0; i < 400; i++)); do
      tmux -L "$server" capture-pane -p -t lazy | grep -q "To Start A Case" && break
      sleep 0.05
    done
    tmux -L "$server" send-keys -t lazy q
    for ((i = 0; i < 400; i++)); do [[ -s status ]] && break; sleep 0.05; done
    [[ $(cat status 2>/dev/null) == 0 ]] || fail "the terminal run with --sound $2 did not end normally"
    tmux -L "$server" kill-server 2>/dev/null
  }
  term_run off off
  term_run bell bell
  term_run tones tones
  [[ -z $(loaded off) ]] || fail "--sound off loaded $(loaded off)"
  [[ -z $(loaded bell) ]] || fail "--sound bell loaded $(loaded bell)"
  [[ $(loaded tones) == *libpulse-simple.so.0* ]] ||
    fail "--sound tones did not load the sound library (saw: $(loaded tones))"
fi

# Where the library cannot be used (here a stand-in without its functions comes first on the
# library path), auto mode rings the bell for beeps, as without a device, and says nothing.
probe="$(dirname "$bin")/quorvale_tone_probe"
if [[ -x $probe ]] && command -v g++ >/dev/null; then
  mkdir -p "$work/fakelib"
  printf 'int quorvale_not_the_sound_library = 1;\n' > "$work/fake.cpp"
  g++ -shared -fPIC -o "$work/fakelib/libpulse-simple.so.0" "$work/fake.cpp"
  out=$(printf 'beep\ntone 750 0.7\nbeep\n' | LD_LIBRARY_PATH="$work/fakelib" LD_DEBUG=files \
    LD_DEBUG_OUTPUT="$work/ld-fake" "$probe" --sound auto --wait 0 2> "$work/fake.err")
  [[ $(loaded fake) == *"$work/fakelib/libpulse-simple.so.0"* ]] ||
    fail "the stand-in library was not the one tried (saw: $(loaded fake))"
  [[ $out == $'bell\nbell' ]] || fail "without a usable library the beeps gave '$out', not two bells"
  [[ ! -s "$work/fake.err" ]] || fail "without a usable library: $(cat "$work/fake.err")"
else
  echo "no quorvale_tone_probe or g++: the check without a usable library is skipped"
fi

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the sound library is loaded only when a sound device is wanted"
