#!/usr/bin/env bash
# Runs a command in a fresh root of a Debian release, as root, on a copy of
# this tree (at /srv/binaryledclock there):
#   debian-root.sh RELEASE [COMMAND...]
# RELEASE is 12, 13 or 14, or its codename (bookworm, trixie, forky); without a
# command it runs scripts/test.sh. The root is made anew by mmdebstrap on every
# run; only the downloaded packages are kept between runs (BLC_ROOT_CACHE), so a
# machine without that cache makes it from Debian's archive. Needs root and
# unshare.
#
# The test packages are installed first, with the network; the command then
# runs in a network namespace of its own, so its X servers' abstract sockets
# never meet the machine's and it may run beside the machine's own tests.
#
# The archive is the one this machine's own apt sources name (the first
# Debian archive and security archive in /etc/apt), unless given:
#   BLC_ROOT_MIRROR     the archive, e.g. http://ftp.XX.debian.org/debian
#   BLC_ROOT_SECURITY   its security archive (default: MIRROR's host, debian-security)
#   BLC_ROOT_DIR        where the root is made (default /var/tmp/blc-debianN)
#   BLC_ROOT_CACHE      the package cache (default /var/cache/binaryledclock/debianN)
#   BLC_ROOT_KEEP       keep the root afterwards (for a look by hand)
#   BLC_ROOT_REUSE      run in the kept root instead of a new one (the tree is
#                       copied over it again; its build folder stays)
#   BLC_RELEASE_DEB     a .deb built outside (the published one, from Debian 12)
#                       that the package checks in the root install and run too
#   BLC_ROOT_DEPS       the scripts/deps.sh task installed first (default test;
#                       bench for scripts/bench.sh, whose packages the command
#                       cannot fetch; "cross s390x" for scripts/cross.sh s390x)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=debian-root.sh
usage="usage: $0 12|13|14|bookworm|trixie|forky [COMMAND...]"
[ $# -gt 0 ] || { echo "$usage" >&2; exit 2; }
case "$1" in
  12 | bookworm) number=12 codename=bookworm ;;
  13 | trixie) number=13 codename=trixie ;;
  14 | forky) number=14 codename=forky ;;
  *) echo "$name: no Debian release $1 known; $usage" >&2; exit 2 ;;
esac
shift
dir=${BLC_ROOT_DIR:-/var/tmp/blc-debian$number}
cache=${BLC_ROOT_CACHE:-/var/cache/binaryledclock/debian$number}
inside=/srv/binaryledclock
[ $# -gt 0 ] || set -- scripts/test.sh

mirror=${BLC_ROOT_MIRROR:-$("$root/scripts/archive.sh")}
security=${BLC_ROOT_SECURITY:-}
if [ -z "$mirror" ]; then
  echo "$name: this machine's apt sources name no Debian archive; set BLC_ROOT_MIRROR" >&2
  exit 1
fi
if [ -z "$security" ] && [ -z "${BLC_ROOT_MIRROR:-}" ]; then
  security=$("$root/scripts/archive.sh" security)
fi
security=${security:-${mirror%/debian}/debian-security}
# Testing's Release file is valid for a week only; an archive reached through a
# snapshot or a slow mirror serves one past its date, which apt then refuses.
# Only for testing, and only in this throw-away root.
aptopts=(--aptopt='APT::Keep-Downloaded-Packages "true"')
[ "$codename" = forky ] && aptopts+=(--aptopt='Acquire::Check-Valid-Until "false"')

if [ "$(id -u)" -ne 0 ]; then
  echo "$name: needs root (mmdebstrap, chroot and mount namespaces)" >&2
  exit 1
fi
if ! command -v mmdebstrap >/dev/null; then
  echo "Installing: mmdebstrap" >&2
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null
fi

make_root() {
  mmdebstrap --quiet --variant=important --include=git,ca-certificates,iproute2 "${aptopts[@]}" \
    --setup-hook="mkdir -p \"\$1/var/cache/apt/archives\" && find '$cache' -maxdepth 1 -name '*.deb' -exec cp -t \"\$1/var/cache/apt/archives/\" {} +" \
    --skip=download/empty --skip=essential/unlink \
    --customize-hook="find \"\$1/var/cache/apt/archives\" -maxdepth 1 -name '*.deb' -exec cp -nt '$cache/' {} +" \
    "$codename" "$dir" \
    "deb $mirror $codename main" \
    "deb $mirror $codename-updates main" \
    "deb $security $codename-security main"
}

mkdir -p "$cache" "$(dirname "$dir")"
started=$(date +%s)
if [ -n "${BLC_ROOT_REUSE:-}" ] && [ -x "$dir/usr/bin/apt-get" ]; then
  echo "$name: reusing the root in $dir" >&2
else
  # A root left by a killed run holds no mounts (they lived in its namespace).
  rm -rf --one-file-system "$dir"
  make_root
  echo "$name: root made in $(($(date +%s) - started)) s" >&2
fi

# The tree as it stands, uncommitted changes included, without build output;
# a reused root's copy goes first, but for its build folder.
mkdir -p "$dir$inside"
find "$dir$inside" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
tar -C "$root" --exclude=./build --exclude=./dist --exclude=./out -cf - . | tar -C "$dir$inside" -xf -

# The root is thrown away, so its package checks install the .deb for real.
passed=(BLC_DEB_INSTALL=1)
if [ -n "${BLC_RELEASE_DEB:-}" ]; then
  mkdir -p "$dir/srv/release"
  cp "$BLC_RELEASE_DEB" "$dir/srv/release/"
  passed+=("BLC_RELEASE_DEB=/srv/release/$(basename "$BLC_RELEASE_DEB")")
fi

# A worktree's .git is a file that points outside the root, where no git
# finds the commit: the packages' date goes in with the tree.
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  passed+=("SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH")
elif [ ! -d "$root/.git" ] && epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null); then
  passed+=("SOURCE_DATE_EPOCH=$epoch")
fi

# Runs "$@" in the root: / a mount point there (the tests' own unshare needs
# it), proc, sys, dev, a fresh /tmp and /dev/shm.
enter() {
  local net=$1
  shift
  unshare --mount --pid --fork $net /bin/bash -c "$enter_script" enter "$dir" "$cache" \
    "${#passed[@]}" "${passed[@]}" "$@"
}
# (Given with -c, not on stdin, so the command keeps the caller's stdin.)
enter_script=$(
  cat <<'ENTER'
set -euo pipefail
dir=$1 cache=$2 count=$3
shift 3
passed=("${@:1:$count}")
shift "$count"
mount --make-rprivate /
mount --bind "$dir" "$dir"
mount -t proc proc "$dir/proc"
mount --rbind /sys "$dir/sys"
mount --rbind /dev "$dir/dev"
mount -t tmpfs -o mode=1777 tmpfs "$dir/tmp"
mount -t tmpfs -o mode=1777 tmpfs "$dir/dev/shm"
# The shared cache only while installing: other roots may hold its lock.
if [ -n "${BLC_CACHE:-}" ]; then mount --bind "$cache" "$dir/var/cache/apt/archives"; fi
cp /etc/resolv.conf "$dir/etc/resolv.conf"
if [ -n "${BLC_LOOPBACK:-}" ]; then chroot "$dir" /bin/sh -c "PATH=/usr/sbin:/usr/bin:/sbin:/bin ip link set lo up"; fi
exec chroot "$dir" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 CI="${CI:-}" "${passed[@]}" \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
ENTER
)

status=0
started=$(date +%s)
BLC_CACHE=1 enter "" /bin/bash -c "cd $inside && scripts/deps.sh ${BLC_ROOT_DEPS:-test}" || status=$?
echo "$name: packages installed in $(($(date +%s) - started)) s" >&2
if [ $status -eq 0 ]; then
  BLC_LOOPBACK=1 enter --net /bin/bash -c 'cd "$0" && exec "$@"' "$inside" "$@" || status=$?
fi
if [ -z "${BLC_ROOT_KEEP:-}" ]; then
  rm -rf --one-file-system "$dir"
else
  echo "$name: the root is kept in $dir" >&2
fi
exit $status
