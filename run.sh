#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the demo data
# in demo/ (its dane/ is copied from data/dane/ on the first run only).
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh
bash scripts/cups.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

mkdir -p demo
# Never overwrite an operator's data.
[ -d demo/dane ] || cp -r data/dane demo/dane
# The demo station has no indicator: the "-"/"+" buttons are its scale. Edit
# demo/stanowisko.ini (or set WAGA_STATION_FILE) to connect a real one.
if [ ! -f demo/stanowisko.ini ]; then
  printf '%s\n' '; Serial devices of this station (see docs/manual.md).' '[porty]' \
    'COM1=brak' 'COM2=brak' 'COM3=brak' 'COM4=brak' 'COM5=brak' > demo/stanowisko.ini
fi
export WAGA_STATION_FILE="${WAGA_STATION_FILE:-$PWD/demo/stanowisko.ini}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "waga: no display found (DISPLAY is not set): start it from a desktop session, or try 'xvfb-run ./run.sh'." >&2
  exit 1
fi
cd demo
exec ../build/src/waga "$@"
