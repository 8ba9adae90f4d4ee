#!/usr/bin/env bash
# quorvale tables --svg: the chart of the change by decile (and by AGI class) is well-formed
# XML with one bar per group, and a title that holds markup characters is escaped.
set -euo pipefail
quorvale=$(realpath "$1")
here=$(cd "$(dirname "$0")/../.." && pwd)
command -v python3 >/dev/null || { echo "needs python3"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/docs/examples/exemption2500.json" "$work/a<&\"b.json"
fail=0
for by in decile agi; do
  "$quorvale" tables --reform "$work/a<&\"b.json" --weight weight --by $by \
      --svg "$work/chart.svg" "$here/docs/examples/sample.csv" >/dev/null
  bars=$(python3 -c 'import sys, xml.dom.minidom as m
d = m.parse(sys.argv[1])
assert d.documentElement.tagName == "svg"
print(sum(1 for r in d.getElementsByTagName("rect") if r.getElementsByTagName("title")))' \
      "$work/chart.svg") || { echo "FAIL $by: the chart is not XML"; fail=1; continue; }
  want=$([[ $by == decile ]] && echo 10 || echo 7)
  [[ $bars == "$want" ]] || { echo "FAIL $by: $bars bars, expected $want"; fail=1; }
done
exit $fail
