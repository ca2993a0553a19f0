#!/usr/bin/env bash
# Fails when a core folder includes a file of a folder that stands above it
# in the order below, or when a core folder is not in the order at all.
# The order is the map of docs/map.md: each folder builds only on those
# before it, so a low folder never drags a high one into its tests.
#
# Fails too when the data folder could change past its one door: a data
# operation or the folder's lock named in the program outside core/store
# (which builds them) and core/operations (which runs them; everything else
# calls run_data_operation or an operation of operations.h), or a window
# including a header of core/store other than the plain values below, which
# read or change no file.
set -euo pipefail
cd "$(dirname "$0")/.."
order=(store settings weighing print masterdata station scale app operations workbooks report wastecards remotelog webhooks journal devices bdo mail outlets lane serve)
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
  done < <(grep -Hn -d skip '#include "core/' "$dir"* || true)
done

while IFS=: read -r file line text; do
  case $file in
  src/core/store/* | src/core/operations/*) ;;
  *)
    echo "$file:$line: uses the data folder's operation or lock outside core/store and core/operations"
    status=1
    ;;
  esac
done < <(grep -rnwE --include='*.cpp' --include='*.h' 'DataOperation|DataLock' src || true)

# The core never includes a window's header: linking alone would not catch
# a gui header that happens to need no widget.
while IFS=: read -r file line text; do
  echo "$file:$line: the core includes a header of src/gui"
  status=1
done < <(grep -rHn '#include "gui/' src/core || true)

# The plain value headers of core/store that a window may include, and the
# opener of C libraries, which reads no data file.
gui_store_headers=(data_folder.h fields.h record.h result.h store_error.h texts.h lazy_library.h)
while IFS=: read -r file line text; do
  header=$(sed -E 's|.*"core/store/([^"]+)".*|\1|' <<<"$text")
  if [[ " ${gui_store_headers[*]} " != *" $header "* ]]; then
    echo "$file:$line: src/gui includes core/store/$header; windows reach the data folder through core/operations"
    status=1
  fi
done < <(grep -rHn '#include "core/store/' src/gui || true)
exit $status
