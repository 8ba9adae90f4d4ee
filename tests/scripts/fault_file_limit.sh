#!/usr/bin/env bash
# The file size limit of the process (ulimit -f) reached by TAXCASES and by the printer file: the
# program goes on (the signal such a write raises is ignored), says what failed, and keeps the
# case and both files as they were.
set -euo pipefail
source "$(dirname "$0")/fault_common.bash"

# 16 records are 2,048 bytes: two blocks of 1,024, the limit below.
make_case_file "$work" 15
cp "$work/TAXCASES" "$work/before"
printf 'an earlier report\r\n' >"$work/report.txt"

# The limit holds for every file the process writes, so the snapshots leave through a pipe to a
# reader outside it.
mkfifo "$work/pipe"
cat "$work/pipe" >"$work/s1" &
reader=$!
(
  ulimit -f 2
  run "$work" "$START$CASE{F6}{Snap}{Alt-P}x{Snap}y{F2}{F1}{Snap}{F6}{Snap}" "$work/pipe" \
    --printer report.txt
  [[ $failures -eq 0 ]]
) || fail "the program did not run to the end of its keys under the limit"
wait "$reader"
shows "$work/s1" 1 "NOT SAVED: TAXCASES cannot be written (the file size limit is reached)." \
  "The case is still here"
shows "$work/s1" 2 " The estimate was NOT printed. " "Cannot write report.txt: File too large"
shows "$work/s1" 3 "20. Taxable Income_______________________\$   46,700" \
  "21. ESTIMATED 1990 TOTAL TAX LIABILITY___\$   10,548"
shows "$work/s1" 4 "NOT SAVED: TAXCASES cannot be written (the file size limit is reached)."
cmp -s "$work/TAXCASES" "$work/before" || fail "TAXCASES changed under the limit"
[[ "$(cat "$work/report.txt")" == $'an earlier report\r' ]] || fail "the printer file kept part of a report"
row "file size limit (ulimit -f), saving" \
  "NOT SAVED: TAXCASES cannot be written (the file size limit is reached)." \
  "file as it was; the case on the pages, F6 can be pressed again"
row "file size limit (ulimit -f), printing to a file" \
  "The estimate was NOT printed. Cannot write report.txt: File too large" \
  "printer file as it was (no half report)"

# Without the limit the same keys save the case and print it.
run "$work" "$START$CASE{F6}{Snap}{Alt-P}x" "$work/s2" --printer report.txt
shows "$work/s2" 1 "SAVED        Rec. # 16"
cmp -s "$work/TAXCASES" <(cat "$work/before" "$work/case.record") || fail "the case was not saved whole"
grep -q "JOHN DOE 123-45-6789" "$work/report.txt" || fail "the case was not printed"
finish
