#!/usr/bin/env bash
# kill -9 at random moments while the program saves the same case again and again (each F6 on
# page 4 appends it). After every kill TAXCASES must be a whole number of records, each of them
# the password record or the case exactly as a save writes it: no torn record, no ragged length.
# QUORVALE_KILL_ROUNDS sets the number of kills (300).
set -euo pipefail
source "$(dirname "$0")/fault_common.bash"

make_case_file "$work" 1
cp "$work/TAXCASES" "$work/base"
printf '%s' "$START$CASE$(repeat '{F6}' 300)" >"$work/saves.keys"

python3 - "$bin" "$work" "${QUORVALE_KILL_ROUNDS:-300}" <<'PY'
import os, random, signal, subprocess, sys, time

binary, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
base = open(os.path.join(work, "base"), "rb").read()
password, case = base[:128], base[128:256]
taxcases = os.path.join(work, "TAXCASES")
command = [binary, "--clock", "1991-03-15T13:05:00", "--keys", os.path.join(work, "saves.keys")]
random.seed(int(os.environ.get("QUORVALE_KILL_SEED", "1990")))

def start():
    return subprocess.Popen(command, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)

open(taxcases, "wb").write(base)
if start().wait() != 0 or os.path.getsize(taxcases) != len(base) + 300 * 128:
    sys.exit("the uninterrupted run did not save the case 300 times")

# Each kill waits for a random number of saves to land, then a random moment more (up to about
# the time of one save), so that it falls anywhere in a save, whatever the load of the machine.
saves = torn = ragged = mid_run = 0
for n in range(rounds):
    if n % 20 == 0:
        open(taxcases, "wb").write(base)  # a fresh start now and then keeps the file small
    before = os.path.getsize(taxcases)
    target = before + random.randrange(300) * 128
    p = start()
    deadline = time.monotonic() + 60
    while os.path.getsize(taxcases) < target and p.poll() is None:
        if time.monotonic() > deadline:
            p.kill()
            sys.exit("no save landed for 60 seconds")
        time.sleep(0.0002)
    time.sleep(random.uniform(0, 0.0005))
    if p.poll() is None:
        mid_run += 1
    p.send_signal(signal.SIGKILL)
    p.wait()
    data = open(taxcases, "rb").read()
    if len(data) % 128:
        ragged += 1
    whole = len(data) - len(data) % 128
    torn += sum(1 for i in range(256, whole, 128) if data[i:i + 128] != case)
    torn += data[:128] != password or data[128:256] != case
    torn += 1 if len(data) % 128 else 0
    saves += (len(data) - before) // 128
print("kill -9: %d rounds (%d while the program ran), %d saves completed before the kills, "
      "%d torn records, %d ragged lengths" % (rounds, mid_run, saves, torn, ragged))
sys.exit(1 if torn or ragged or mid_run < rounds // 2 else 0)
PY
