#!/usr/bin/env bash
# Several runs of the program at once on one TAXCASES, through the built program:
#
# - appends: three runs in one folder save 200 cases each, side by side. Every save must be in
#   the file, each case number told to exactly one run (read from their snapshots) and standing
#   at the record that run wrote, and no record torn;
# - one case called up by two runs: the second run calls the case up, changes and saves it while
#   the first waits (inside its printer command); the first run's save is then refused in words,
#   its case stays and the next F6 appends it;
# - the password set-up: a second run sets up its password while the first waits at its set-up
#   (stopped by strace at its second open of TAXCASES); the first is told, the second password
#   stays in force.
#
# QUORVALE_CONCURRENT_ROUNDS sets how often each is repeated (3). Prints one line of figures each.
set -euo pipefail
source "$(dirname "$0")/fault_common.bash"

rounds=${QUORVALE_CONCURRENT_ROUNDS:-3}
out="$work/out"
mkdir -p "$out"

# --- appends ---------------------------------------------------------------------------------
saves=200
for ((round = 1; round <= rounds; round++)); do
  dir="$work/appends-$round"
  mkdir -p "$dir"
  make_case_file "$dir" 0
  pids=()
  for who in A B C; do
    keys="$START${CASE/JOHN DOE/RUN $who}$(repeat '{F6}{Snap}' "$saves")"
    printf '%s' "$keys" >"$out/$round$who.keys"
    (cd "$dir" && exec "$bin" "${clock[@]}" --keys "$out/$round$who.keys" \
      --snapshots "$out/$round$who.snaps") >"$out/$round$who.out" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || fail "appends round $round: a run failed"; done
  python3 - "$dir/TAXCASES" "$saves" "$out/${round}A.snaps" "$out/${round}B.snaps" \
    "$out/${round}C.snaps" <<'PY' || fail "appends round $round"
import json, re, sys
data = open(sys.argv[1], "rb").read()
saves = int(sys.argv[2])
runs = dict(zip("ABC", sys.argv[3:]))
problems = []
if len(data) % 128:
    problems.append("TAXCASES is %d bytes: a torn record" % len(data))
records = [data[i:i + 128] for i in range(0, len(data) - len(data) % 128, 128)]
if len(records) != 1 + 3 * saves:
    problems.append("%d records, expected %d" % (len(records), 1 + 3 * saves))
# Every save of a run writes the same 128 bytes (the clock is fixed): the run's own record.
own = {}
for who in "ABC":
    same = [r for r in records[1:] if r.startswith(b"RUN " + who.encode() + b" ")]
    if len(set(same)) != 1:
        problems.append("run %s: %d different records of its case" % (who, len(set(same))))
    own[who] = same[0] if same else None
    if len(same) != saves:
        problems.append("run %s: %d of its %d saves are in the file" % (who, len(same), saves))
strays = [i + 2 for i, r in enumerate(records[1:]) if r not in own.values()]
if strays:
    problems.append("records %s are no run's case" % strays[:5])
# What each run was told, save by save.
told = {}
for who, path in runs.items():
    numbers = []
    for line in open(path, encoding="utf-8"):
        snap = json.loads(line)
        if snap["end"] is not None:
            continue
        m = re.search(r"SAVED +Rec\. # (\d+)", snap["text"][20])
        if not m:
            problems.append("run %s: a save shows %r" % (who, snap["text"][20]))
            continue
        numbers.append(int(m.group(1)))
    told[who] = numbers
    if len(numbers) != saves:
        problems.append("run %s was told %d saves" % (who, len(numbers)))
    if numbers != sorted(numbers):
        problems.append("run %s was told numbers out of order" % who)
    for n in numbers:
        if n + 1 > len(records) or records[n] != own[who]:
            problems.append("run %s was told case %d, which is not its case" % (who, n))
            break
everything = sorted(n for numbers in told.values() for n in numbers)
if everything != list(range(1, 3 * saves + 1)):
    twice = len(everything) - len(set(everything))
    problems.append("case numbers told: %d, %d of them twice" % (len(everything), twice))
# How far the runs were interleaved: the times the file passes from one run's case to another's.
switches = sum(1 for a, b in zip(records[1:], records[2:]) if a != b)
if problems:
    sys.exit("\n".join(problems))
print("appends: 3 runs x %d saves, %d records, %d case numbers each told once, "
      "%d switches between runs in the file" % (saves, len(records) - 1, len(everything), switches))
PY
done

# --- one case, two runs ----------------------------------------------------------------------
# Both call up case 1 and go to page 4. The first prints there: its printer command runs the
# second run, which changes the wages of the case and saves it. Then the first saves twice.
# The called-up case (single) answers its two age and blindness questions on the way.
TO_PAGE4='1{Enter}{F1}NN {F1}{F1}{F1}'
before=$failures
TO_PAGE1='1{Enter}{F1}NN '
for ((round = 1; round <= rounds; round++)); do
  dir="$work/overwrite-$round"
  mkdir -p "$dir"
  make_case_file "$dir" 1
  cp "$dir/TAXCASES" "$out/overwrite.before"
  printf '%s' "$START$TO_PAGE1{F3}1{Enter}{Esc}61000{Enter}{F1}{F1}{F1}{F6}{Snap}" >"$out/second.keys"
  second="'$bin' --clock 1991-03-16T09:00:00 --keys '$out/second.keys' --snapshots '$out/second.snaps'"
  run "$dir" "$START$TO_PAGE4{Alt-P}x{F6}{Snap}{F6}{Snap}" "$out/first-$round" \
    --printer "|cat >/dev/null; $second >'$out/second.out' 2>&1"
  shows "$out/second.snaps" 1 "Re-SAVED" "With Changes as Rec# 1"
  shows "$out/first-$round" 1 \
    "NOT SAVED: the stored case was changed by another run since called up." \
    "<F6> saves it as a new case."
  shows "$out/first-$round" 2 "With Changes as Rec# 2"
  python3 - "$dir/TAXCASES" "$out/overwrite.before" <<'PY' || fail "overwrite round $round"
import struct, sys
data, before = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
problems = []
if len(data) != 3 * 128:
    problems.append("TAXCASES is %d bytes, expected 3 records" % len(data))
wages = lambda r: struct.unpack("<f", r[31:35])[0]
if data[:128] != before[:128]:
    problems.append("the password record changed")
if wages(data[128:256]) != 61000:
    problems.append("case 1 does not hold the second run's wages (61,000): %r" % wages(data[128:256]))
if data[256:384] != before[128:256]:
    problems.append("case 2 is not the first run's case as it called it up")
if problems:
    sys.exit("\n".join(problems))
PY
done
((failures > before)) || echo "one case, two runs: $rounds rounds, the second run's change kept each time, the first told and its case appended"

# --- a run that holds the file too long ------------------------------------------------------
# Another program holds a shared lock on TAXCASES, as a run listing the cases would (a POSIX
# record lock, which OFD locks respect): the password check reads on, and the save waits a few
# seconds, says so like any failed save and keeps the case; the printer command ends the
# holder, and the next F6 saves the case whole.
dir="$work/held"
mkdir -p "$dir"
make_case_file "$dir" 1
cp "$dir/TAXCASES" "$out/held.before"
python3 -c 'import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)
fcntl.lockf(fd, fcntl.LOCK_SH)
open(sys.argv[2], "w").close()
time.sleep(300)' "$dir/TAXCASES" "$out/held.ready" &
holder=$!
cleanups+=("kill $holder 2>/dev/null")
for ((i = 0; i < 200; i++)); do [[ -e "$out/held.ready" ]] && break; sleep 0.05; done
started=$SECONDS
before=$failures
run "$dir" "$START$CASE{F6}{Snap}{Alt-P}x{F6}{Snap}" "$out/held" --printer "|cat >/dev/null; kill $holder"
waited=$((SECONDS - started))
shows "$out/held" 1 "NOT SAVED: TAXCASES is in use by another run (waited 3 s)." "The case is still here"
shows "$out/held" 2 "SAVED        Rec. # 2"
cmp -s "$dir/TAXCASES" <(cat "$out/held.before" "$work/case.record") ||
  fail "the case was not saved whole once the file was free: $(stat -c %s "$dir/TAXCASES") bytes"
((waited < 20)) || fail "the run took $waited s"
((failures > before)) || echo "a file held by another program: the save told after 3 s, saved by the next F6 (run took ${waited} s)"

# --- the password set-up ---------------------------------------------------------------------
if command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null; then
  before=$failures
  for ((round = 1; round <= rounds; round++)); do
    dir="$work/setup-$round"
    mkdir -p "$dir"
    # The first types FIRSTONE at the prompt and confirms it at the set-up; when told, it is at
    # the prompt again and types the word it knows.
    printf '%s' "{Enter}FIRSTONE{Enter}{Enter}{Snap} {Snap}FIRSTONE{Enter}{Snap}" >"$out/setup1.keys"
    # strace stops the first run (SIGSTOP) right after its second open of TAXCASES: the set-up's,
    # after the prompt, before the lock.
    # (LeakSanitizer cannot work under ptrace: it is left out of the traced run.)
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
      strace -f -o "$out/setup-$round.strace" -P TAXCASES -e trace=openat \
        -e inject=openat:signal=SIGSTOP:when=2 \
        sh -c 'cd "$1" && exec "$2" --clock 1991-03-15T13:05:00 --keys "$3" --snapshots "$4"' \
        sh "$dir" "$bin" "$out/setup1.keys" "$out/setup1-$round.snaps" >"$out/setup1.out" 2>&1 &
    tracer=$!
    for ((i = 0; i < 600; i++)); do
      grep -q 'stopped by SIGSTOP' "$out/setup-$round.strace" 2>/dev/null && break
      sleep 0.05
    done
    grep -q 'stopped by SIGSTOP' "$out/setup-$round.strace" || fail "the first run did not stop"
    first=$(awk '/stopped by SIGSTOP/ {print $1; exit}' "$out/setup-$round.strace")
    # The second sets up SECONDPW meanwhile.
    run "$dir" "{Enter}SECONDPW{Enter}{Enter}{Snap}" "$out/setup2-$round"
    shows "$out/setup2-$round" 1 "PASSWORD SECONDPW CONFIRMED."
    kill -CONT "$first"
    wait "$tracer" || fail "the first run failed: $(cat "$out/setup1.out")"
    shows "$out/setup1-$round.snaps" 1 "PASSWORD NOT SET UP." \
      "Another run set up a password for TAXCASES meanwhile."
    shows "$out/setup1-$round.snaps" 2 "Type in"
    shows "$out/setup1-$round.snaps" 3 "Access to Old files Denied, if needed,"
    [[ $(stat -c %s "$dir/TAXCASES") -eq 128 ]] || fail "TAXCASES is not one password record"
    # The second password is the one in force: it lists the stored cases.
    run "$dir" "{Enter}SECONDPW{Enter}{F10}{Snap}" "$out/setup3-$round"
    shows "$out/setup3-$round" 1 "RECORDS ON FILE"
  done
  ((failures > before)) || echo "password set-up: $rounds rounds, the first run told each time, the second password kept"
else
  echo "note: strace cannot trace here; the password set-up race is not checked" >&2
fi
finish
