#!/usr/bin/env bash
# The Debian package as an installer meets it: made by cpack from this build
# folder, checked by lintian, installed with apt, started through the station
# launcher on a virtual display in an empty home, and removed again.
#   peer_package.sh BUILD_DIR VERSION
# Needs root; exits 77 (skipped) without it, or when a waga package is
# installed already (the test would replace the machine's own).
set -euo pipefail

build=$1
version=$2
arch=$(dpkg --print-architecture)
odbc_name="MySQL ODBC 3.51 Driver"

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || skip "installing the package needs root (the CI runs as root)"
installed() { dpkg-query -W -f='${Status}' waga 2>/dev/null | grep -q ' installed$'; }
known() { [ -n "$(dpkg-query -W -f='${Status}' waga 2>/dev/null || true)" ]; }
known && skip "a waga package is on this machine already; the test would replace it"
for tool in cpack lintian Xvfb xwininfo apt-get; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

work=$(mktemp -d)
waga_pid=
xvfb_pid=
cleanup() {
    [ -z "$waga_pid" ] || kill "$waga_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    # Never leave the package behind, whatever failed.
    if known; then dpkg --purge waga >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

echo "== cpack"
# What the package holds is up to date (a no-op after the whole build).
cmake --build "$build" --target waga waga_office waga_compressed_docs >"$work/build.log" 2>&1 ||
    { cat "$work/build.log"; fail "building the program failed"; }
cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$work/pkg/waga_${version}_${arch}.deb
[ -f "$deb" ] || { ls "$work/pkg"; fail "no $(basename "$deb")"; }
dpkg-deb -f "$deb" Depends Recommends Suggests

echo "== lintian (errors fail, the rest is listed)"
lintian --fail-on error --info "$deb" || fail "lintian reports errors"

# The manual is installed as a component of its own (the test doc_pointers
# checks the names pointing into it through that component alone); the
# package must still hold every file of it.
cmake --install "$build" --component manual --prefix "$work/manual/usr" >/dev/null ||
    fail "cannot install the component manual"
held=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for f in $(cd "$work/manual" && find . -type f); do
    grep -qxF "$f" <<<"$held" || fail "the package holds no ${f#.}"
done

# The driver name is registered by the installation only where the driver
# and the driver manager are, and only when nobody registered it before;
# purging takes back only what the installation registered.
odbc_registered() { command -v odbcinst >/dev/null && odbcinst -q -d -n "$odbc_name" >/dev/null 2>&1; }
odbc_before=no
odbc_registered && odbc_before=yes
odbc_expected=$odbc_before
if command -v odbcinst >/dev/null && ls /usr/lib/*/odbc/libmaodbc.so >/dev/null 2>&1; then
    odbc_expected=yes
fi

echo "== apt-get install"
export DEBIAN_FRONTEND=noninteractive
# Without recommends: what Depends names must be enough to start.
apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=120 "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get install failed"; }
[ "$(command -v waga)" = /usr/bin/waga ] || fail "waga is not /usr/bin/waga"
[ -x /usr/libexec/waga/waga-office ] || fail "the office helper is not in /usr/libexec/waga"
# Every manual page in English and in Polish, and man finds the Polish one
# for a Polish reader (unless this machine's dpkg leaves manual pages out).
if grep -qs 'path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/*; then
    echo "(dpkg leaves manual pages out on this machine: not checked)"
else
    for page in "$build"/packaging/man/*.1; do
        page=$(basename "$page")
        for dir in /usr/share/man/man1 /usr/share/man/pl/man1; do
            [ -f "$dir/$page.gz" ] || fail "the manual page $dir/$page.gz is not installed"
        done
    done
    shown=$(man -L pl -w waga 2>&1 || true)
    [ "$shown" = /usr/share/man/pl/man1/waga.1.gz ] ||
        fail "man -L pl waga shows \"$shown\", not the Polish page"
fi
odbc_now=no
odbc_registered && odbc_now=yes
[ "$odbc_now" = "$odbc_expected" ] ||
    fail "the ODBC driver \"$odbc_name\" registered: $odbc_now, expected: $odbc_expected"

echo "== waga --version"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY waga --version)
[ "$out" = "waga $version" ] || fail "waga --version printed \"$out\""

echo "== waga-station on a virtual display"
# -noreset: the server would reset whenever its last client leaves (each
# xwininfo, each program ended), refusing connections for a moment.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY
export HOME=$work/home
mkdir -p "$HOME/.config/waga"
# An office PC: no indicator on any port.
printf '[porty]\nCOM1=brak\nCOM2=brak\nCOM3=brak\nCOM4=brak\nCOM5=brak\n' >"$HOME/.config/waga/stanowisko.ini"
unset QT_QPA_PLATFORM WAGA_STATION_FILE XDG_CONFIG_HOME WAGA_OFFICE_HELPER WAGA_OFFICE_PROFILE
export WAGA_INSTANCE_MARKER=waga-package-test-$$

# Whether a window whose name starts with the text is on the display (the
# tree also lists windows that were made but never shown).
shown() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | grep -F " \"$1" | awk '{print $1}'); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
    done
    return 1
}

# Starts the launcher and waits until the main window, captioned with the
# version, and the login over it are on the display; then ends the program.
# A message box on the way (a data file missing from a new folder, say) fails.
start_station() {
    local log=$work/station-$1.log
    shift
    waga-station "$@" >"$log" 2>&1 &
    waga_pid=$!
    local ready=
    for _ in $(seq 300); do
        if ! kill -0 "$waga_pid" 2>/dev/null; then
            local status=0
            wait "$waga_pid" || status=$?
            waga_pid=
            cat "$log"
            fail "the program ended (exit status $status)"
        fi
        for box in Błąd Ostrzeżenie Informacja; do
            shown "$box" && { cat "$log"; xwininfo -root -tree; fail "a message box at start-up"; }
        done
        if shown "Waga $version\"" && shown "Wybierz operatora"; then
            ready=1
            break
        fi
        sleep 0.1
    done
    [ -n "$ready" ] || { cat "$log"; xwininfo -root -tree; fail "no main window \"Waga $version\" with its login"; }
    kill "$waga_pid"
    wait "$waga_pid" 2>/dev/null || true
    waga_pid=
}

start_station first
station=$HOME/waga
for f in /usr/share/waga/blank/dane/*; do
    cmp "$f" "$station/dane/$(basename "$f")" || fail "dane/$(basename "$f") is not the blank one"
done
[ ! -s "$station/dane/klient.txt" ] || fail "the blank data set has clients"

# A folder that has its dane/ keeps it, even when asked for the demo set.
printf '7\r\n' >>"$station/dane/vat.txt"
cp "$station/dane/vat.txt" "$work/vat.txt"
start_station again --demo
cmp "$station/dane/vat.txt" "$work/vat.txt" || fail "an existing dane/ was overwritten"
[ ! -s "$station/dane/klient.txt" ] || fail "the demo set was copied over an existing dane/"

# The demo set, in a folder named on the command line; the installed
# program finds its office helper there and writes an .xls workbook with it.
start_station demo --demo "$work/demo"
for f in /usr/share/waga/demo/dane/*; do
    cmp "$f" "$work/demo/dane/$(basename "$f")" || fail "the demo data set was not copied"
done
(cd "$work/demo" && waga report --from 2026-01-01 --to 2026-12-31 --format xls --output raport.xls) ||
    fail "waga report could not write an .xls workbook"
# An .xls workbook is a compound document.
[ "$(head -c4 "$work/demo/raport.xls" | od -An -tx1 | tr -d ' ')" = d0cf11e0 ] ||
    fail "raport.xls is no .xls workbook"

echo "== apt-get remove"
apt-get remove -y -o DPkg::Lock::Timeout=120 waga >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get remove failed"; }
[ ! -e /usr/bin/waga ] || fail "/usr/bin/waga is still there"
[ -f "$station/dane/vat.txt" ] || fail "removing the package took the station's data"
dpkg --purge waga >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "dpkg --purge failed"; }
! known || fail "the package is still known to dpkg"
odbc_now=no
odbc_registered && odbc_now=yes
[ "$odbc_now" = "$odbc_before" ] ||
    fail "after the purge the ODBC driver \"$odbc_name\" registered: $odbc_now, before: $odbc_before"
echo "PASS"
