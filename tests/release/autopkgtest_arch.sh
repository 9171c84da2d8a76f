#!/usr/bin/env bash
# The installed-package tests (debian/tests) of another architecture's .deb,
# in a root of that architecture: autopkgtest_arch.sh ARCH DEB DSC
# (e.g. arm64 ../binaryledclock_1.0.0-1_arm64.deb ../binaryledclock_1.0.0-1.dsc).
# The root is made by mmdebstrap from the machine's own archive and release,
# and every program in it (apt, dpkg, autopkgtest, Xvfb, the package) runs
# under qemu-user. The kernel is told to run that architecture's programs
# through qemu only inside a user namespace of this script's own, which has
# a binfmt_misc of its own (Linux 6.7 and later): nothing is registered with
# the machine's, and all of it ends with the namespace. Root only; it takes
# minutes (everything is emulated), so it is run by hand, not by CI. The X
# servers start from BLC_E2E_DISPLAY_FIRST; the log and the artifacts go to
# BUILD_DIR/autopkgtest-ARCH.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 ARCH DEB DSC" >&2; exit 2; }
arch=$1 deb=$(realpath "$2") dsc=$(realpath "$3")
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${BUILD_DIR:-$root/build}/autopkgtest-$arch
display=${BLC_E2E_DISPLAY_FIRST:-90}
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (a user namespace mapping ids 0-65535)" >&2; exit 1; }

"$root/scripts/deps.sh" cross "$arch"
# mmdebstrap tells with arch-test whether the root's programs can run.
for tool in mmdebstrap arch-test; do
  command -v "$tool" >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$tool" >/dev/null
done

# The kernel's line for this architecture, from qemu's own list, with the
# static emulator as its interpreter, opened now (F) so the root needs none.
cpu=$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_CPU 2>/dev/null)
case "$cpu" in
  i?86) cpu=i386 ;;
  powerpc64le) cpu=ppc64le ;;
esac
conf=/usr/lib/binfmt.d/qemu-$cpu.conf
qemu=$(command -v "qemu-$cpu-static" || command -v "qemu-$cpu" || true)
[ -r "$conf" ] && [ -n "$qemu" ] || { echo "$0: no qemu-user for $arch ($conf)" >&2; exit 1; }
IFS=: read -r _ name type offset magic mask _ _ <"$conf"
register=":$name:$type:$offset:$magic:$mask:$qemu:F"

codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$("$root/scripts/archive.sh") security=$("$root/scripts/archive.sh" security)
[ -n "$mirror" ] || { echo "$0: the machine's apt sources name no Debian archive" >&2; exit 1; }
security=${security:-${mirror%/debian}/debian-security}

rm -rf "$out"
mkdir -p "$out"
dir=$(mktemp -d /var/tmp/blc-autopkgtest-"$arch"-XXXXXX)
trap 'rm -rf --one-file-system "$dir"' EXIT
packages=$dir.packages
mkdir -p "$packages"
trap 'rm -rf --one-file-system "$dir" "$packages"' EXIT
cp "$deb" "$dsc" "$packages/"
# The source package's tarballs, which the .dsc names, beside it.
sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]* [0-9]* //p' "$dsc" | while read -r file; do
  cp "$(dirname "$dsc")/$file" "$packages/"
done

started=$(date +%s)
status=0
# The namespace maps ids 0-65535 to the machine's (root may write any map of
# its own ids; unshare's --map-users would ask newuidmap, which wants
# /etc/subuid), so the root's files get their owners. Its shell waits on the
# fifo until the map is written.
fifo=$dir.fifo
mkfifo "$fifo"
trap 'rm -rf --one-file-system "$dir" "$packages" "$fifo"' EXIT
unshare --user --mount --pid --fork /bin/bash -c '
  set -euo pipefail
  read -r _ <"${12}"
  dir=$1 packages=$2 register=$3 arch=$4 codename=$5 mirror=$6 security=$7 display=$8 deb=$9 dsc=${10} out=${11}
  mount --make-rprivate /
  mount -t proc proc /proc
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  printf "%s" "$register" >/proc/sys/fs/binfmt_misc/register
  made=$(date +%s)
  mmdebstrap --quiet --mode=root --arch="$arch" --variant=apt \
    --include=autopkgtest,dpkg-dev,python3,xvfb,x11-apps,xdotool --skip=cleanup/apt/lists \
    "$codename" "$dir" "deb $mirror $codename main" "deb $mirror $codename-updates main" \
    "deb $security $codename-security main" >"$out/root.log" 2>&1 ||
    { cat "$out/root.log" >&2; echo "FAIL: no $arch root" >&2; exit 1; }
  echo "autopkgtest_arch.sh: the $arch root made in $(($(date +%s) - made)) s" >&2
  mkdir -p "$dir/srv"
  cp -r "$packages" "$dir/srv/packages"
  mount --bind "$dir" "$dir"
  mount -t proc proc "$dir/proc"
  mount --rbind /dev "$dir/dev"
  mount -t tmpfs -o mode=1777 tmpfs "$dir/tmp"
  mount -t tmpfs -o mode=1777 tmpfs "$dir/dev/shm"
  cp /etc/resolv.conf "$dir/etc/resolv.conf"
  chroot "$dir" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    autopkgtest --env "BLC_XVFB_SERVERNUM=$display" -o /srv/artifacts \
    "/srv/packages/$deb" "/srv/packages/$dsc" -- null
' enter "$dir" "$packages" "$register" "$arch" "$codename" "$mirror" "$security" "$display" \
  "$(basename "$deb")" "$(basename "$dsc")" "$out" "$fifo" >"$out/log" 2>&1 &
inner=$!
while [ "$(readlink "/proc/$inner/ns/user" 2>/dev/null)" = "$(readlink /proc/self/ns/user)" ]; do sleep 0.05; done
echo "0 0 65536" >"/proc/$inner/uid_map"
echo "0 0 65536" >"/proc/$inner/gid_map"
echo go >"$fifo"
wait "$inner" || status=$?
cp -r "$dir/srv/artifacts" "$out/" 2>/dev/null || true
summary=$(cat "$out/artifacts/summary" 2>/dev/null || true)
if [ $status -ne 0 ] || [ -z "$summary" ] || grep -qv ' PASS$' <<<"$summary"; then
  cat "$out/log" >&2
  echo "FAIL: autopkgtest of $(basename "$deb") in a $arch root" >&2
  exit 1
fi
echo "autopkgtest: $(wc -l <<<"$summary") tests of debian/tests passed in a $codename $arch root" \
  "(qemu-user, binfmt_misc of a user namespace) in $(($(date +%s) - started)) s"
