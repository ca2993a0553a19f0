#!/usr/bin/env bash
# Installs what is missing, builds, starts the services the tests need and
# runs every test, in the normal and in the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh
bash scripts/cups.sh
bash scripts/office.sh
bash scripts/mariadb.sh

echo "== format"
bash scripts/check-format.sh
bash scripts/check-layers.sh

# The two builds take some 5 GB and the tests' scratch folders some more: a
# disk that fills up midway breaks a link in ways that do not say so (the
# linker dies of a bus error on its mapped output).
free_kib=$(df --output=avail -k . | tail -1)
built_kib=$( (du -sk build build-asan 2>/dev/null || true) | awk '{s += $1} END {print s + 0}')
if [ $((free_kib + built_kib)) -lt $((8 * 1024 * 1024)) ]; then
  echo "test.sh: only $((free_kib / 1024)) MB free on the disk of $PWD; the builds and the tests need some 8 GB" >&2
  exit 1
fi

# Warnings are errors here (not in run.sh, which must build on newer compilers too).
jobs=$(nproc)
# ccache serves every checkout of the tree on this machine (a CI clone after a
# developer's build): paths under the checkout are hashed relative to it, and
# the build folder's own path is left out of the hash. On a fresh machine it
# simply compiles everything.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  "${launcher[@]}" >/dev/null
cmake --build build -j"$jobs"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWAGA_SANITIZE=ON \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "${launcher[@]}" >/dev/null
cmake --build build-asan -j"$jobs"

status=0
echo "== tests (normal build)"
(cd build && ctest --output-on-failure -j"$jobs") || status=1
echo "== tests (AddressSanitizer + UndefinedBehaviorSanitizer build)"
(cd build-asan && ctest --output-on-failure -j"$jobs") || status=1
exit $status
