#!/usr/bin/env bash
# The password of `quorvale export` and `quorvale import` asked on a terminal (a pseudo-terminal
# here): the prompt goes to standard error, the word typed is not echoed, Enter alone is the
# default word, a wrong word ends with status 1 and nothing written, and the terminal's echo is
# back on afterwards.
# Usage: transfer_password_tty.sh path/to/quorvale
set -u
bin=${1:?usage: transfer_password_tty.sh path/to/quorvale}
command -v python3 >/dev/null || { echo "python3 is not installed: skipped"; exit 77; }
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
unset QUORVALE_PASSWORD QUORVALE_DEFAULT_PASSWORD

python3 - "$bin" <<'PY'
import os, pty, select, sys, termios, time

binary = sys.argv[1]
failures = 0

def fail(what):
    global failures
    failures += 1
    print("FAIL:", what)

def run(args, typed):
    """Runs the program on a new pseudo-terminal, types `typed` once it asks, and returns the
    exit status, what the terminal showed, and whether echo was on again at the end."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(binary, [binary] + args)
    shown = b""
    sent = False
    deadline = time.time() + 20
    while time.time() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.2)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            shown += chunk
        if not sent and b"Password for" in shown:
            time.sleep(0.2)  # the echo goes off right after the prompt
            echo_off = not (termios.tcgetattr(fd)[3] & termios.ECHO)
            if not echo_off:
                fail("the echo is on while the password is asked")
            os.write(fd, typed)
            sent = True
    echo_back = bool(termios.tcgetattr(fd)[3] & termios.ECHO)
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return os.waitstatus_to_exitcode(status), shown.decode("utf-8", "replace"), echo_back

# A case file set up with the default word, by an import from a file.
with open("one.csv", "w") as f:
    f.write("taxpayerName,filingStatus,wages,exemptionPersons\r\nJOHN DOE,2,52000,1\r\n")
status, shown, echo = run(["import", "one.csv"], b"\r")
if status != 0 or "1 case imported into TAXCASES" not in shown:
    fail("import with Enter alone (the default word): %d %r" % (status, shown))

status, shown, echo = run(["export", "--format", "csv"], b"opensafe\r")
if status != 0 or "1,JOHN DOE,2,52000," not in shown:
    fail("export with the word typed in lower case: %d %r" % (status, shown))
if "opensafe" in shown.lower():
    fail("the word typed was echoed: %r" % shown)
if not echo:
    fail("the echo stays off after the export")

before = open("TAXCASES", "rb").read()
status, shown, echo = run(["import", "one.csv"], b"WRONG\r")
if status != 1 or "wrong password" not in shown or "WRONG" in shown:
    fail("import with a wrong word: %d %r" % (status, shown))
if open("TAXCASES", "rb").read() != before:
    fail("a wrong word changed TAXCASES")
if not echo:
    fail("the echo stays off after a wrong word")

sys.exit(1 if failures else 0)
PY
