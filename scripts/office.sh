#!/usr/bin/env bash
# Makes sure LibreOffice Calc and its Python bindings are there for the
# office helper, and ends a LibreOffice that a crashed test run left on a
# test profile (a wedged one would hold up the next run until its timeout).
#   scripts/office.sh [profile folder...]   default: the build folders' profiles
set -euo pipefail
cd "$(dirname "$0")/.."

command -v soffice >/dev/null || { echo "waga: LibreOffice (soffice) is not installed" >&2; exit 1; }
/usr/bin/python3 -c "import uno" 2>/dev/null ||
  { echo "waga: the LibreOffice Python bindings (python3-uno) are not installed" >&2; exit 1; }

profiles=("$@")
[ ${#profiles[@]} -gt 0 ] || profiles=("$PWD/build/office-profile" "$PWD/build-asan/office-profile")

pids=()
for profile in "${profiles[@]}"; do
  # Only the processes started on this very profile, each by its id.
  for pid in $(pgrep -f -- "-env:UserInstallation=file://$profile( |$)" || true); do
    pids+=("$pid")
  done
done
[ ${#pids[@]} -gt 0 ] || exit 0
# SIGTERM only: a killed launcher would leave soffice.bin behind.
kill -TERM "${pids[@]}" 2>/dev/null || true
for _ in $(seq 100); do
  alive=0
  # A launcher whose parent has not reaped it yet is a zombie: ended.
  for pid in "${pids[@]}"; do
    state=$(ps -o stat= -p "$pid" 2>/dev/null || true)
    [ -n "$state" ] && [ "${state#Z}" = "$state" ] && alive=1
  done
  [ $alive -eq 0 ] && exit 0
  sleep 0.1
done
echo "waga: LibreOffice on a test profile does not end: ${pids[*]}" >&2
exit 1
