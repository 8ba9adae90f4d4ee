#!/usr/bin/env bash
# The printed estimate through a real CUPS server that this test starts for itself: a private
# cupsd listening on a socket in a temporary folder, with
#   - a raw queue to a loopback listener, which must receive the report byte for byte, and
#   - a cups-pdf queue as the default destination, printed with the interactive default printer
#     command; the PDF it makes must hold the whole report on one Letter page.
# $1: the quorvale binary; the probe tool quorvale_print_probe is built next to it.
# Exit 77 (skipped) only when this machine cannot run CUPS.
set -euo pipefail

bin=${1:?usage: print_cups.sh path/to/quorvale}
probe=$(dirname "$bin")/quorvale_print_probe
[[ -x "$probe" ]] || { echo "missing $probe" >&2; exit 1; }

skip() { echo "SKIPPED: $*" >&2; exit 77; }
for tool in cupsd lpadmin lp lpstat pdftoppm pdfinfo python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/deps.sh --test installs it)"
done
[[ -x /usr/lib/cups/backend/socket && -e /usr/lib/cups/backend/cups-pdf ]] ||
  skip "the CUPS socket or cups-pdf backend is not installed"
# cups-pdf runs only as root (its backend is mode 0700), so the server must be started by root.
[[ $(id -u) -eq 0 ]] || skip "a cupsd with a cups-pdf queue needs root"
id lp >/dev/null 2>&1 || skip "there is no lp user for the CUPS filters"

# cups-pdf writes into the user's own folder with names from the job titles: one run at a time.
exec 9>/tmp/quorvale-print-cups.lock
flock -w 240 9 || { echo "another print_cups.sh holds the lock" >&2; exit 1; }

work=$(mktemp -d /tmp/quorvale-cups.XXXXXX)
cupsd_pid=""
listener_pid=""
pdf_dir=$(getent passwd "$(id -un)" | cut -d: -f6)/PDF
pdf_dir_existed=no
[[ -d "$pdf_dir" ]] && pdf_dir_existed=yes
pdfs_before=$(ls "$pdf_dir" 2>/dev/null | sort || true)

cleanup() {
  [[ -n "$listener_pid" ]] && kill "$listener_pid" 2>/dev/null || true
  if [[ -n "$cupsd_pid" ]]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  # Only the PDFs this test made.
  if [[ -d "$pdf_dir" ]]; then
    comm -13 <(echo "$pdfs_before") <(ls "$pdf_dir" | sort) | while read -r f; do
      [[ -n "$f" ]] && rm -f "$pdf_dir/$f"
    done
    [[ $pdf_dir_existed == no ]] && rmdir "$pdf_dir" 2>/dev/null || true
  fi
  [[ -n "${QUORVALE_KEEP_CUPS_WORK:-}" ]] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- files in $pdf_dir: $(ls "$pdf_dir" 2>/dev/null | tr '\n' ' ')" >&2
  echo "--- cupsd error log" >&2
  tail -n 40 "$work/log/error_log" >&2 2>/dev/null || true
  exit 1
}

# Wait up to 60 seconds for a condition (a daemon, not the program under test, sets the pace).
wait_for() {
  local what=$1; shift
  for _ in $(seq 1 300); do
    "$@" && return 0
    sleep 0.2
  done
  fail "timed out waiting for $what"
}

# The filters run as lp: they need to reach the spool and write the temporary folder.
chmod 755 "$work"
mkdir -p "$work"/{spool,cache,state,log,ppd,tmp,server}
chown lp "$work/tmp" "$work/spool"
chmod 1777 "$work/tmp"
cp /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd "$work/cups-pdf.ppd" 2>/dev/null ||
  cp /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd "$work/cups-pdf.ppd"
socket="$work/cups.sock"

cat >"$work/server/cupsd.conf" <<EOF
Listen $socket
LogLevel info
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
EOF
cat >"$work/server/cups-files.conf" <<EOF
User lp
Group lp
SystemGroup root
ServerRoot $work/server
RequestRoot $work/spool
CacheDir $work/cache
StateDir $work/state
TempDir $work/tmp
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
Printcap $work/printcap
EOF

cupsd -f -c "$work/server/cupsd.conf" -s "$work/server/cups-files.conf" >"$work/log/stdout" 2>&1 &
cupsd_pid=$!
export CUPS_SERVER=$socket
server_up() {
  kill -0 "$cupsd_pid" 2>/dev/null || fail "cupsd ended: $(cat "$work/log/stdout")"
  lpstat -r 2>/dev/null | grep -q 'is running'
}
wait_for "cupsd to start" server_up

# 1. A raw queue to a loopback listener: the printer receives exactly the report's bytes.
cat >"$work/listener.py" <<'EOF'
import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(1)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(server.getsockname()[1]))
import os
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
conn, _ = server.accept()
data = b""
while True:
    chunk = conn.recv(65536)
    if not chunk:
        break
    data += chunk
with open(sys.argv[2] + ".tmp", "wb") as f:
    f.write(data)
os.rename(sys.argv[2] + ".tmp", sys.argv[2])
EOF
python3 "$work/listener.py" "$work/port" "$work/received" &
listener_pid=$!
wait_for "the listener" test -s "$work/port"
port=$(cat "$work/port")
lpadmin -p quorvale-raw -E -v "socket://127.0.0.1:$port" 2>"$work/lpadmin.err" ||
  fail "lpadmin raw: $(cat "$work/lpadmin.err")"

"$probe" report "$work/expected"
"$probe" print "|lp -s -d quorvale-raw -o raw" || fail "the raw queue refused the report"
wait_for "the raw job to arrive" test -e "$work/received"
cmp "$work/expected" "$work/received" || fail "the printer did not receive the report byte for byte"
[[ $(tr -cd '\f' <"$work/received" | wc -c) -eq 0 ]] || fail "a form feed was sent"
echo "raw queue: $(wc -c <"$work/received") bytes received unchanged"

# 2. No default destination yet: the default printer command fails, and says so.
if "$probe" print-default 2>"$work/nodefault.err"; then
  fail "printing without a default destination was reported as done"
fi
grep -q 'not printed: The printer command failed' "$work/nodefault.err" ||
  fail "unexpected report of the failure: $(cat "$work/nodefault.err")"
echo "no default destination: $(cat "$work/nodefault.err")"

# 3. cups-pdf as the default destination, printed with the interactive default command.
lpadmin -p quorvale-pdf -E -v cups-pdf:/ -P "$work/cups-pdf.ppd" 2>"$work/lpadmin.err" ||
  fail "lpadmin pdf: $(cat "$work/lpadmin.err")"
lpadmin -d quorvale-pdf
"$probe" print-default || fail "the default printer refused the report"
# The PDF that cups-pdf makes for a job: it names the file after the title ("stdin-job_2.pdf").
pdf_for() {
  local f
  f=$(comm -13 <(echo "$pdfs_before") <(ls "$pdf_dir" 2>/dev/null | sort) | grep "^$1.*\.pdf\$" |
      head -n 1)
  [[ -n "$f" && -s "$pdf_dir/$f" ]] || return 1
  f=$pdf_dir/$f
  # cups-pdf writes the file in place; it is complete once no job is left.
  [[ -z $(lpstat -o quorvale-pdf 2>/dev/null) ]] || return 1
  pdf=$f
}
wait_for "cups-pdf to write the PDF" pdf_for stdin
cp "$pdf" "$work/estimate.pdf"
pages_of() {
  rm -f "$work"/page*.png
  pdftoppm -q -r 30 -png "$1" "$work/page"
  ls "$work"/page*.png | wc -l
}
pages=$(pages_of "$work/estimate.pdf")
[[ $pages -eq 1 ]] || fail "the report took $pages pages"
pdfinfo "$work/estimate.pdf" 2>/dev/null | grep -Eq '^Page size: +612 x 792 pts' ||
  fail "not a Letter page: $(pdfinfo "$work/estimate.pdf" 2>&1)"

# The same settings put a 67th line on a second sheet: the single page above is no accident.
{ cat "$work/expected"; printf '\r\n\r\nline 67\r\n'; } >"$work/overflow"
lp -s -o media=Letter -o cpi=10 -o lpi=6 -o page-top=0 -o page-bottom=0 -o page-left=18 \
  -o page-right=18 -t overflow "$work/overflow" || fail "lp refused the overflow check"
wait_for "cups-pdf to write the overflow PDF" pdf_for overflow
pages=$(pages_of "$pdf")
[[ $pages -eq 2 ]] || fail "67 lines took $pages pages, expected 2"
echo "cups-pdf: the report fits one Letter page (67 lines would take two)"
