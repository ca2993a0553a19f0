#!/usr/bin/env bash
# Fails when a core folder includes a file of a folder that stands above it
# in the order below, or when a core folder is not in the order at all.
# The order is the map of docs/map.md: each folder builds only on those
# before it, so a low folder never drags a high one into its tests.
set -euo pipefail
cd "$(dirname "$0")/.."
order=(store settings weighing print masterdata station scale app operations reports remotelog journal devices)
rank() {
  local i
  for i in "${!order[@]}"; do [[ ${order[$i]} == "$1" ]] && { echo "$i"; return; }; done
  echo -1
}
status=0
for dir in src/core/*/; do
  name=$(basename "$dir")
  own=$(rank "$name")
  if (( own < 0 )); then
    echo "src/core/$name: not in the layer order of scripts/check-layers.sh"
    status=1
    continue
  fi
  while IFS=: read -r file line text; do
    used=$(sed -E 's|.*"core/([a-z_]+)/.*|\1|' <<<"$text")
    if (( $(rank "$used") > own )); then
      echo "$file:$line: core/$name includes core/$used, which stands above it"
      status=1
    fi
  done < <(grep -Hn '#include "core/' "$dir"* || true)
done
exit $status
