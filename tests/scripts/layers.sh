#!/usr/bin/env bash
# The layers point one way: console <- domain <- calc, screens <- cli <- app, with the terminal
# and sound back ends on the console. Every include of a project header is checked against what
# its folder may use (a folder is the first level under src/, or the second under src/screens/
# and src/console/); the tax engine's header includes nothing of the project but the law's
# parameters (src/domain/law1990.h, which itself includes standard headers only), so that every
# caller of the engine sees the law's types and no more.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
declare -A may=(
  [console]=""
  [console/terminal]="console"
  [console/sound]="console"
  [domain]="console"
  [calc]="console domain"
  [screens/flow]="console domain"
  [screens/entry]="console domain screens/flow"
  [screens/form]="console domain screens/flow screens/entry"
  [screens/print]="console domain screens/flow screens/entry"
  [screens/help]="console domain screens/flow screens/entry"
  [screens/store]="console domain screens/flow screens/entry screens/form"
  [cli]="console domain calc screens/flow screens/print screens/store"
  [app]="console console/terminal console/sound domain calc cli screens/flow screens/entry screens/form screens/store screens/print screens/help"
  [python]="console domain calc"
)
# The folder a path under src/ belongs to.
folder_of() {
  local path=$1 top=${1%%/*}
  if [[ $top == screens || $top == console ]] && [[ $path == */*/* ]]; then
    local rest=${path#*/}
    echo "$top/${rest%%/*}"
  else
    echo "$top"
  fi
}
bad=0
while IFS= read -r file; do
  folder=$(folder_of "${file#"$root/src/"}")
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
  done < <(sed -n 's/^#include "\([a-z_/]*\/\)[a-z_]*\.h".*/\1/p' "$file" | while read -r dir; do
    folder_of "$dir"
  done | sort -u)
done < <(find "$root/src" -name '*.h' -o -name '*.cpp')
if grep '^#include "' "$root/src/domain/tax_engine.h" | grep -qv '^#include "domain/law1990.h"$'; then
  echo "src/domain/tax_engine.h includes a header of the project other than domain/law1990.h" >&2
  bad=1
fi
if grep -q '^#include "' "$root/src/domain/law1990.h"; then
  echo "src/domain/law1990.h includes a header of the project" >&2
  bad=1
fi
exit $bad
