#!/usr/bin/env bash
# The programs on a big-endian architecture (s390x), where no desk here runs
# one: the unit suites built for it and run under qemu-user (scripts/cross.sh,
# the wave file and the bitmaps), then the hack built there on this machine's
# Xvfb, its lamps read against the clock (deb_face_test: the X images). The
# build runs in a fresh Debian 14 root (scripts/debian-root.sh): Debian 12's
# security archive no longer serves s390x, so its libraries cannot match this
# machine's C library, and the archive here lacks Debian 13's s390x C library.
# The hack then runs here with that root as qemu's library prefix. Root only;
# needs the native tree's deb_face_test (BUILD_DIR/native, scripts/build.sh)
# and qemu-user here (scripts/deps.sh test installs it on Debian 12).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${BUILD_DIR:-$root/build}
arch=s390x
face_test=$out/native/tests/release/deb_face_test
[ -x "$face_test" ] || { echo "big_endian.sh: no $face_test (scripts/build.sh makes it)" >&2; exit 1; }
qemu=$(command -v qemu-$arch-static || command -v qemu-$arch || true)
[ -n "$qemu" ] || { echo "big_endian.sh: no qemu-$arch-static here (package qemu-user-static)" >&2; exit 1; }

dir=${BLC_ROOT_DIR:-/var/tmp/blc-debian14-$arch}
trap 'rm -rf --one-file-system "$dir"' EXIT
BLC_ROOT_KEEP=1 BLC_ROOT_DIR=$dir BLC_ROOT_DEPS="cross $arch" "$root/scripts/debian-root.sh" 14 scripts/cross.sh "$arch"

hack=$dir/srv/binaryledclock/build/cross-$arch/hack/binaryledclock
run=$(mktemp)
trap 'rm -rf --one-file-system "$dir" "$run"' EXIT
printf '#!/bin/sh\nexec "%s" -L "%s" "%s" "$@"\n' "$qemu" "$dir" "$hack" >"$run"
chmod +x "$run"
header=$(readelf -h "$hack")
grep -q 'big endian' <<<"$header" || { echo "FAIL: $hack is not big-endian" >&2; exit 1; }
BLC_DEB_HACK=$run "$face_test" --gtest_brief=1 >"$out/big-endian-face.log" 2>&1 ||
  { cat "$out/big-endian-face.log" >&2; echo "FAIL: the $arch hack does not show the time on X" >&2; exit 1; }
echo "big-endian: $arch's unit suites pass under qemu-user, and its hack shows the time on Xvfb"
