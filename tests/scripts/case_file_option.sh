#!/usr/bin/env bash
# `quorvale --file PATH` and `--file=PATH` start the program on a case file in another folder:
# F10 at the name prompt lists its cases, a save goes into it, and the current folder gets no
# TAXCASES of its own. The rules of TAXCASES hold for it too: a FIFO named by --file is refused.
set -euo pipefail
source "$(dirname "$0")/fault_common.bash"
export QUORVALE_PASSWORD=OPENSAFE
mkdir -p "$work/elsewhere" "$work/here"
printf 'taxpayerName,filingStatus,wages,exemptionPersons\r\nOLD A,2,52000,1\r\nOLD B,1,61000,2\r\n' >"$work/cases.csv"
"$bin" import "$work/cases.csv" --file "$work/elsewhere/TAXCASES" >/dev/null
run "$work/here" "$START{F10}{Snap}" "$work/list" --file ../elsewhere/TAXCASES
shows "$work/list" 1 "RECORDS ON FILE" " 1   OLD A" " 2   OLD B"
run "$work/here" "$START$CASE{F6}{Snap}" "$work/save" "--file=$work/elsewhere/TAXCASES"
shows "$work/save" 1 "SAVED        Rec. # 3"
[[ $(stat -c %s "$work/elsewhere/TAXCASES") -eq $((4 * 128)) ]] || fail "the save did not go into the other file"
[[ ! -e "$work/here/TAXCASES" ]] || fail "a TAXCASES was made in the current folder"
mkfifo "$work/elsewhere/pipe"
run "$work/here" "{Enter}{Enter}{Snap}" "$work/fifo" --file ../elsewhere/pipe
shows "$work/fifo" 1 "../elsewhere/pipe is a pipe (FIFO), not a data file."
status=0
"$bin" --file >/dev/null 2>"$work/err" || status=$?
[[ $status -eq 2 ]] && grep -q -- "--file needs a value" "$work/err" || fail "--file without a value: $status $(cat "$work/err")"
[[ $failures -eq 0 ]] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "quorvale --file: all checks done"
