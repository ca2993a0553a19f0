#!/usr/bin/env bash
# Mounts a folder of this machine over sshfs, through an sshd of its own on
# loopback, for the tests of the check that refuses shares without locks.
#
#   scripts/sshfs.sh start STATE FOLDER MOUNT_POINT
#   scripts/sshfs.sh stop STATE
#
# STATE is an empty folder of the caller's: the throw-away host and client
# keys, the server's configuration, its log and its pid go there. The mount
# is made only inside a mount namespace of the caller's own (unshare -m with
# private propagation), so it is never seen by the rest of the machine. The
# server and the mount go with `stop`, and also by themselves once the
# process that called `start` is gone, so a test that crashes leaves nothing
# running.
set -euo pipefail

die() { echo "waga sshfs: $*" >&2; exit 1; }

# Everything this script starts is stopped through the state folder; the
# mount first, so that sshfs ends while its server still answers.
stop() {
  local state=$1
  if [ -f "$state/mount_point" ]; then
    fusermount3 -u -z "$(cat "$state/mount_point")" 2>/dev/null ||
      umount -l "$(cat "$state/mount_point")" 2>/dev/null || true
    rm -f "$state/mount_point"
  fi
  if [ -f "$state/watch.pid" ]; then
    kill "$(cat "$state/watch.pid")" 2>/dev/null || true
    rm -f "$state/watch.pid"
  fi
  if [ -f "$state/sshd.pid" ]; then
    kill "$(cat "$state/sshd.pid")" 2>/dev/null || true
    rm -f "$state/sshd.pid"
  fi
}

start() {
  local state=$1 folder=$2 mount_point=$3
  [ -d "$state" ] && [ -d "$folder" ] && [ -d "$mount_point" ] ||
    die "STATE, FOLDER and MOUNT_POINT must be folders"
  [ -e /dev/fuse ] || die "no /dev/fuse"
  # The caller made a mount namespace of its own when its parent (the test
  # runner, a shell) is in another one; without it the mount would be the
  # machine's.
  local caller_parent ours theirs
  caller_parent=$(sed 's/.*) //' "/proc/$PPID/stat" 2>/dev/null | awk '{print $2}' || true)
  ours=$(readlink "/proc/$PPID/ns/mnt" 2>/dev/null || true)
  theirs=$(readlink "/proc/$caller_parent/ns/mnt" 2>/dev/null || true)
  [ -n "$ours" ] && [ -n "$theirs" ] && [ "$ours" != "$theirs" ] ||
    die "refusing to mount outside a mount namespace of the caller's own (unshare -m)"
  local sshd=/usr/sbin/sshd
  [ -x "$sshd" ] || die "openssh-server is not installed (scripts/install-deps.sh)"
  command -v sshfs >/dev/null || die "sshfs is not installed (scripts/install-deps.sh)"

  state=$(cd "$state" && pwd)
  ssh-keygen -q -t ed25519 -N '' -C waga-test-host -f "$state/host_key"
  ssh-keygen -q -t ed25519 -N '' -C waga-test-client -f "$state/client_key"
  cp "$state/client_key.pub" "$state/authorized_keys"
  # sshd wants its privilege separation folder even when it never switches
  # user; as root it is what the package's service makes too.
  [ "$(id -u)" -ne 0 ] || mkdir -p /run/sshd

  # A free high port of loopback: another test run or service may hold one,
  # and sshd ends at once when it cannot bind.
  local port="" try
  for try in $(seq 20); do
    local p=$((40000 + RANDOM % 20000))
    cat >"$state/sshd_config" <<EOF
ListenAddress 127.0.0.1:$p
HostKey $state/host_key
PidFile $state/sshd.pid
AuthorizedKeysFile $state/authorized_keys
AllowUsers $(id -un)
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
UsePAM no
StrictModes no
Subsystem sftp internal-sftp
EOF
    rm -f "$state/sshd.pid"
    "$sshd" -f "$state/sshd_config" -E "$state/sshd.log" || continue
    for _ in $(seq 50); do [ -s "$state/sshd.pid" ] && break; sleep 0.1; done
    if [ -s "$state/sshd.pid" ] && kill -0 "$(cat "$state/sshd.pid")" 2>/dev/null; then
      port=$p
      break
    fi
  done
  [ -n "$port" ] || { cat "$state/sshd.log" >&2 2>/dev/null || true; die "sshd does not start"; }

  # Gone with the caller: whatever `stop` would end ends when it dies.
  local owner=$PPID here
  here=$(cd "$(dirname "$0")" && pwd)
  setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done; bash "$2" stop "$3"' \
    watch "$owner" "$here/sshfs.sh" "$state" </dev/null >/dev/null 2>&1 &
  echo $! >"$state/watch.pid"

  echo "[127.0.0.1]:$port $(cat "$state/host_key.pub")" >"$state/known_hosts"
  sshfs "$(id -un)@127.0.0.1:$folder" "$mount_point" -F /dev/null -p "$port" \
    -o IdentityFile="$state/client_key" -o IdentitiesOnly=yes \
    -o UserKnownHostsFile="$state/known_hosts" -o StrictHostKeyChecking=yes \
    -o BatchMode=yes -o ConnectTimeout=10 ||
    { cat "$state/sshd.log" >&2 2>/dev/null || true; stop "$state"; die "sshfs does not mount"; }
  echo "$mount_point" >"$state/mount_point"
  echo "waga sshfs: $folder on $mount_point (sshd on 127.0.0.1:$port)"
}

case "${1:-}" in
start) [ $# -eq 4 ] || die "usage: $0 start STATE FOLDER MOUNT_POINT"; start "$2" "$3" "$4" ;;
stop) [ $# -eq 2 ] || die "usage: $0 stop STATE"; stop "$2" ;;
*) die "usage: $0 start STATE FOLDER MOUNT_POINT | stop STATE" ;;
esac
