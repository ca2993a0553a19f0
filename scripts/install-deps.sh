#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Does nothing when all are present; needs root (or sudo) otherwise.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config ccache
  # links the many test programs in a third of the time of ld
  lld
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-multimedia-dev libgl-dev
  # Qt's own dialogs in Polish
  qt6-translations-l10n
  libbenchmark-dev clang-format libzip-dev zlib1g-dev
  # new workbooks; LibreOffice Calc without a window for .xls and the
  # waste-card forms (through our helper in Python); the tests read
  # workbooks back with openpyxl and xlrd
  libxlsxwriter-dev libreoffice-calc-nogui python3-uno python3-openpyxl python3-xlrd
  # the benchmark baseline of the data archive
  zip
  # the QR code of the weighing document, and its reader for the tests
  libqrencode-dev zbar-tools
  # SHA-256 of the weighing journal
  libssl-dev
  # printing through CUPS, with a PDF queue when no printer is installed
  # (the printer list asked of CUPS directly, libcups2-dev)
  libcups2-dev cups cups-client cups-bsd cups-ipp-utils printer-driver-cups-pdf poppler-utils
  # serial peers for tests, a display for the program, fonts for documents
  socat xvfb xauth fonts-dejavu-core fonts-liberation
  # the remote log: ODBC driver manager, the MariaDB driver, and a server for tests
  unixodbc unixodbc-dev odbcinst odbc-mariadb mariadb-server mariadb-client
  # the Debian package: made by cpack (dpkg-shlibdeps), checked by lintian,
  # its windows found on the virtual display by xwininfo; its manual pages
  # rendered by man as lintian does
  dpkg-dev lintian x11-utils man-db
  # `waga serve`: its HTTP server and live weight over WebSocket; the web page
  # tried in a headless browser driven by Selenium
  qt6-httpserver-dev qt6-websockets-dev chromium chromium-driver python3-selenium
  # the unattended lane's I/O module over Modbus TCP
  qt6-serialbus-dev
  # a share that keeps file locks on the station, mounted for the tests:
  # sshfs through an sshd of the test's own
  openssh-server sshfs
)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo

# The remote log connects with "Driver={MySQL ODBC 3.51 Driver}": the MariaDB
# driver is registered under that name as well as its own.
register_odbc_driver() {
  odbcinst -q -d -n "MySQL ODBC 3.51 Driver" >/dev/null 2>&1 && return 0
  local lib
  lib=$(dpkg -L odbc-mariadb 2>/dev/null | grep '/libmaodbc\.so$' | head -n1)
  [ -n "$lib" ] || { echo "waga: libmaodbc.so not found" >&2; return 1; }
  printf '[MySQL ODBC 3.51 Driver]\nDescription=MariaDB Connector/ODBC\nDriver=%s\nThreading=0\n' "$lib" |
    $SUDO odbcinst -i -d -r >/dev/null
}

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  register_odbc_driver
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "waga: run as root or install sudo to install: ${missing[*]}" >&2; exit 1; }
  SUDO=sudo
fi
echo "waga: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
register_odbc_driver
