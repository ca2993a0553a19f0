#!/usr/bin/env bash
# Makes sure a MariaDB server for the remote-log tests runs on loopback, on a
# throw-away data folder under /tmp, with the tables and users of
# scripts/remote-log-schema.sql. Safe to call again: a running server is kept.
# Port: WAGA_MARIADB_PORT (default 33061).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
port=${WAGA_MARIADB_PORT:-33061}
base=/tmp/waga-mariadb-$(id -u)-$port
datadir=$base/data
sock=$base/mysqld.sock

running() { mysqladmin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1; }

if ! running; then
  command -v mariadbd >/dev/null || [ -x /usr/sbin/mariadbd ] ||
    { echo "waga: mariadb-server is not installed (scripts/install-deps.sh)" >&2; exit 1; }
  mkdir -p "$base"
  if [ ! -d "$datadir/mysql" ]; then
    rm -rf "$datadir"
    mariadb-install-db --no-defaults --datadir="$datadir" --user="$(id -un)" \
      --auth-root-authentication-method=socket --skip-test-db >"$base/install.log" 2>&1 ||
      { cat "$base/install.log" >&2; exit 1; }
  fi
  # Small buffers and no fsync per commit: a test server that starts fast.
  setsid /usr/sbin/mariadbd --no-defaults --datadir="$datadir" --socket="$sock" \
    --port="$port" --bind-address=127.0.0.1 --pid-file="$base/mysqld.pid" \
    --user="$(id -un)" --character-set-server=utf8mb4 --collation-server=utf8mb4_bin \
    --innodb-buffer-pool-size=16M --innodb-log-file-size=8M --innodb-flush-log-at-trx-commit=2 \
    --skip-name-resolve --log-error="$base/error.log" </dev/null >/dev/null 2>&1 &
  for _ in $(seq 300); do running && break; sleep 0.1; done
  running || { echo "waga: the MariaDB server does not start" >&2; tail -n 20 "$base/error.log" >&2; exit 1; }
fi
mariadb --no-defaults --socket="$sock" -uroot <"$here/remote-log-schema.sql"
