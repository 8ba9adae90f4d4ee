#!/usr/bin/env bash
# A case file named on the command line that is a FIFO is refused at once by every tool; none
# of them waits for a writer that never comes.
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkfifo TAXCASES
echo '{"format": "quorvale-cases", "version": 1, "cases": []}' >cases.json
export QUORVALE_PASSWORD=OPENSAFE
failed=0
check() {
  local status=0
  timeout 10 "$bin" "$@" </dev/null >out.txt 2>err.txt || status=$?
  if [[ $status -eq 124 ]]; then
    echo "quorvale $* waited on the FIFO" >&2
    failed=1
  elif [[ $status -ne 1 ]] || ! grep -q "TAXCASES" err.txt; then
    echo "quorvale $*: status $status, $(cat err.txt)" >&2
    failed=1
  fi
}
check export --file TAXCASES
check import cases.json --file TAXCASES
check whatif --case 1 --line 1 --from 0 --to 100 --step 100 --file TAXCASES
exit $failed
