#!/usr/bin/env bash
# The layers point one way: console <- domain <- screens <- app, with the tools beside the
# screens on the domain and the terminal and sound back ends on the console. Every include of a
# project header is checked against what its folder may use; the tax engine's header includes
# nothing of the project at all.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
declare -A may=(
  [console]=""
  [terminal]="console"
  [sound]="console"
  [domain]="console"
  [tools]="console domain"
  [core]="console domain"
  [entry]="console domain core"
  [taxform]="console domain core entry"
  [print]="console domain core entry"
  [help]="console domain core entry"
  [store]="console domain core entry taxform"
  [app]="console domain core entry taxform store print help tools terminal sound"
)
bad=0
while IFS= read -r file; do
  folder=${file#"$root/src/"}
  folder=${folder%%/*}
  if [[ -z ${may[$folder]+set} ]]; then
    echo "src/$folder has no place among the layers" >&2
    bad=1
    continue
  fi
  while IFS= read -r used; do
    [[ $used == "$folder" ]] && continue
    if [[ " ${may[$folder]} " != *" $used "* ]]; then
      echo "${file#"$root/"} includes $used/, which src/$folder may not use" >&2
      bad=1
    fi
  done < <(sed -n 's/^#include "\([a-z_]*\)\/.*/\1/p' "$file" | sort -u)
done < <(find "$root/src" -name '*.h' -o -name '*.cpp')
if grep -q '^#include "' "$root/src/domain/tax_engine.h"; then
  echo "src/domain/tax_engine.h includes a header of the project" >&2
  bad=1
fi
exit $bad
