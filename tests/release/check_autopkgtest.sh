#!/usr/bin/env bash
# The installed package's tests (debian/tests), run by autopkgtest:
#   check_autopkgtest.sh DEB DSC
# On a machine made for the run (BLC_DEB_INSTALL=1, set by debian-root.sh)
# with the null runner, which installs the package and the tests' Depends
# right here. Elsewhere the machine stays untouched: the null runner runs in a
# fresh root of this release (mmdebstrap, from the machine's own archive),
# entered in a mount and pid namespace of its own and thrown away after; root
# only. The X servers of the tests start from BLC_E2E_DISPLAY_FIRST (a number
# in use is skipped). The log and the tests' artifacts go to BUILD_DIR/autopkgtest.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 DEB DSC" >&2; exit 2; }
deb=$(realpath "$1") dsc=$(realpath "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${BUILD_DIR:-$root/build}/autopkgtest
display=${BLC_E2E_DISPLAY_FIRST:-90}
rm -rf "$out"
mkdir -p "$out"
started=$(date +%s)

if [ "${BLC_DEB_INSTALL:-}" = 1 ]; then
  status=0
  autopkgtest --env "BLC_XVFB_SERVERNUM=$display" -o "$out/artifacts" "$deb" "$dsc" -- null \
    >"$out/log" 2>&1 || status=$?
  # The null runner leaves the package installed; the checks after this one
  # install it themselves.
  dpkg --purge binaryledclock >>"$out/log" 2>&1 || status=1
  if [ $status -ne 0 ]; then
    cat "$out/log" >&2
    echo "FAIL: autopkgtest of $(basename "$deb")" >&2
    exit 1
  fi
  where="here (null runner)"
else
  [ "$(id -u)" -eq 0 ] || { echo "FAIL: the autopkgtest root needs root" >&2; exit 1; }
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mirror=$("$root/scripts/archive.sh") security=$("$root/scripts/archive.sh" security)
  [ -n "$mirror" ] || { echo "FAIL: the machine's apt sources name no Debian archive" >&2; exit 1; }
  security=${security:-${mirror%/debian}/debian-security}
  aptopts=()
  [ "$codename" = forky ] && aptopts+=(--aptopt='Acquire::Check-Valid-Until "false"')
  dir=$(mktemp -d "$out/root-XXXXXX")
  trap 'rm -rf --one-file-system "$dir"' EXIT
  # The runner and the tests' usual Depends come with the root; autopkgtest
  # installs the rest with the package.
  mmdebstrap --quiet --variant=apt --include=autopkgtest,dpkg-dev,python3,xvfb,x11-apps,xdotool \
    --skip=cleanup/apt/lists "${aptopts[@]}" \
    "$codename" "$dir" "deb $mirror $codename main" "deb $mirror $codename-updates main" \
    "deb $security $codename-security main" >"$out/root.log" 2>&1 ||
    { cat "$out/root.log" >&2; echo "FAIL: no root for autopkgtest" >&2; exit 1; }
  mkdir -p "$dir/srv/packages"
  cp "$deb" "$dsc" "$dir/srv/packages/"
  # The source package's tarballs, which the .dsc names, beside it.
  sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]* [0-9]* //p' "$dsc" | while read -r file; do
    cp "$(dirname "$dsc")/$file" "$dir/srv/packages/"
  done
  status=0
  unshare --mount --pid --fork /bin/bash -c '
    set -euo pipefail
    dir=$1 display=$2 deb=$3 dsc=$4
    mount --make-rprivate /
    mount --bind "$dir" "$dir"
    mount -t proc proc "$dir/proc"
    mount --rbind /sys "$dir/sys"
    mount --rbind /dev "$dir/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$dir/tmp"
    mount -t tmpfs -o mode=1777 tmpfs "$dir/dev/shm"
    cp /etc/resolv.conf "$dir/etc/resolv.conf"
    exec chroot "$dir" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      autopkgtest --env "BLC_XVFB_SERVERNUM=$display" -o /srv/artifacts "/srv/packages/$deb" "/srv/packages/$dsc" -- null
  ' enter "$dir" "$display" "$(basename "$deb")" "$(basename "$dsc")" >"$out/log" 2>&1 || status=$?
  cp -r "$dir/srv/artifacts" "$out/" 2>/dev/null || true
  rm -rf --one-file-system "$dir"
  if [ $status -ne 0 ]; then
    cat "$out/log" >&2
    echo "FAIL: autopkgtest of $(basename "$deb") in a fresh $codename root" >&2
    exit 1
  fi
  where="in a fresh $codename root (null runner)"
fi
summary=$(cat "$out/artifacts/summary" 2>/dev/null || true)
[ -n "$summary" ] && ! grep -qv ' PASS$' <<<"$summary" ||
  { cat "$out/log" >&2; echo "FAIL: autopkgtest passed no test" >&2; exit 1; }
echo "autopkgtest: $(wc -l <<<"$summary") tests of debian/tests passed $where in $(($(date +%s) - started)) s"
