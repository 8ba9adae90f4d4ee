#!/usr/bin/env bash
# The tools on the command line of the built program: `quorvale taxsim` and `quorvale whatif`
# reach their own commands (not the screens' options), stream from standard input, name a bad
# row and column with status 2, and --help and --version mention them.
set -euo pipefail
quorvale=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0
check() {  # what, expected status, actual status
  if [[ $2 -ne $3 ]]; then echo "FAIL $1: status $3, expected $2"; fail=1; fi
}

rows=$'taxsimid,year,state,mstat,pwages\n101,1990,0,1,20000\n102,1990,0,2,30000\n'
status=0
printf '%s' "$rows" | "$quorvale" taxsim - >out.csv 2>err.txt || status=$?
check "taxsim from standard input" 0 $status
expected=$'# quorvale 3.1.0\r\ntaxsimid,year,state,fiitax,siitax,fica,frate,srate,ficar,tfica\r\n101,1990,0,2205.00,0.00,3060.00,15.00,0.00,15.30,1530.00\r\n102,1990,0,3067.50,0.00,4590.00,15.00,0.00,15.30,2295.00\r\n'
if [[ "$(cat out.csv; echo .)" != "$expected." ]]; then echo "FAIL output:"; cat -A out.csv; fail=1; fi

# Each bad row: the input, then the text standard error must hold.
while IFS='|' read -r row message; do
  status=0
  printf '%s%s\n' "$rows" "$row" | "$quorvale" taxsim >/dev/null 2>err.txt || status=$?
  check "bad row $row" 2 $status
  if ! grep -qF "$message" err.txt; then echo "FAIL $row: error was: $(cat err.txt)"; fail=1; fi
done <<'CASES'
103,1991,0,1,20000|row 3 (taxsimid 103, line 4), column year
103,1990,5,1,20000|row 3 (taxsimid 103, line 4), column state
103,1990,0,1,2O000|row 3 (taxsimid 103, line 4), column pwages: "2O000" is not a number
CASES
status=0
printf 'taxsimid,year,mstat,bogus\n7,1990,1,12\n' | "$quorvale" taxsim >/dev/null 2>err.txt || status=$?
check "unknown column" 2 $status
grep -qF "row 1 (taxsimid 7, line 2), column bogus" err.txt || { echo "FAIL bogus: $(cat err.txt)"; fail=1; }

[[ "$("$quorvale" taxsim --version)" == "quorvale 3.1.0" ]] || { echo "FAIL taxsim --version"; fail=1; }
[[ "$("$quorvale" --version)" == "quorvale 3.1.0" ]] || { echo "FAIL --version"; fail=1; }
# Read whole first: grep -q leaves at the first match, and the rest of the text would meet a
# closed pipe.
help=$("$quorvale" --help)
grep -q "quorvale taxsim" <<<"$help" || { echo "FAIL --help: no taxsim"; fail=1; }
grep -q "quorvale whatif" <<<"$help" || { echo "FAIL --help: no whatif"; fail=1; }

# whatif without a case file: status 1; with a bad argument: status 2.
status=0
QUORVALE_PASSWORD=OPENSAFE "$quorvale" whatif --case 1 --line 1 --from 0 --to 10 --step 1 \
  </dev/null >/dev/null 2>err.txt || status=$?
check "whatif without TAXCASES" 1 $status
grep -q "cannot open TAXCASES" err.txt || { echo "FAIL whatif: $(cat err.txt)"; fail=1; }
status=0
"$quorvale" whatif --case 1 --line 6 --from 0 --to 10 --step 1 </dev/null >/dev/null 2>err.txt ||
  status=$?
check "whatif --line 6" 2 $status

[[ $fail -eq 0 ]] && echo "taxsim and whatif on the command line: as expected"
exit $fail
