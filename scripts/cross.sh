#!/usr/bin/env bash
# Cross-builds the Linux programs and the unit suites (ctest label unit) for
# another Debian architecture and runs the suites there: cross.sh ARCH, for
# any architecture Debian has cross compilers for (arm64, armhf, i386, s390x,
# ppc64el, riscv64, ...). The tree is built with Debian's cross compilers and
# this machine's multiarch libraries (cmake/debian-cross.cmake) in
# BUILD_DIR/cross-ARCH; ctest runs each test program under qemu-user, named as
# CMake's emulator and never registered with the kernel (an architecture the
# machine runs itself, i386 on amd64, needs none). scripts/deps.sh cross ARCH
# installs the packages, adding ARCH to dpkg's architectures (as root).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${BUILD_DIR:-$root/build}
jobs=$(nproc 2>/dev/null || echo 2)
[ $# -eq 1 ] || { echo "usage: $0 ARCH (a Debian architecture: arm64, armhf, i386, s390x, ...)" >&2; exit 2; }
arch=$1
dpkg-architecture -a"$arch" -qDEB_HOST_GNU_TYPE >/dev/null 2>&1 ||
  { echo "cross.sh: dpkg knows no architecture $arch" >&2; exit 2; }

"$root/scripts/deps.sh" cross "$arch"

tree=$out/cross-$arch
mkdir -p "$out"
started=$(date +%s)
cmake -S "$root" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/debian-cross.cmake" -DBLC_DEB_ARCH="$arch" \
  -DCMAKE_BUILD_TYPE=Release -DBLC_WERROR=ON -DBLC_TESTS=ON >"$tree.log" 2>&1 ||
  { cat "$tree.log" >&2; exit 1; }
# gtest's test discovery runs each suite at build time, already emulated.
cmake --build "$tree" -j "$jobs" --target binaryledclock binaryledclock-idle unit_tests sound_tests \
  assets_tests wide_inode_tests >>"$tree.log" 2>&1 || { tail -n 60 "$tree.log" >&2; exit 1; }
built=$(($(date +%s) - started))
# A tree built for the machine by mistake would pass where no emulator is needed.
header=$(readelf -h "$tree/hack/binaryledclock")
bits=$(dpkg-architecture -a"$arch" -qDEB_HOST_ARCH_BITS) endian=$(dpkg-architecture -a"$arch" -qDEB_HOST_ARCH_ENDIAN)
machine=$(sed -n 's/^ *Machine: *//p' <<<"$header")
grep -q "Class: *ELF$bits\$" <<<"$header" && grep -q "Data: .*$endian endian" <<<"$header" ||
  { echo "FAIL: the program is no $bits-bit $endian-endian one for $arch:" >&2; echo "$header" >&2; exit 1; }

started=$(date +%s)
ctest --test-dir "$tree" -L unit --no-tests=error -j "$jobs" --output-on-failure >"$tree/ctest.log" 2>&1 ||
  { cat "$tree/ctest.log" >&2; echo "FAIL: the unit suites on $arch" >&2; exit 1; }
summary=$(grep -E '^[0-9]+% tests passed' "$tree/ctest.log")
skipped=$(grep -c '\*\*\*Skipped\| Skipped ' "$tree/ctest.log" || true)
echo "cross: $arch ($machine, $bits-bit, $endian-endian) built in $built s; the unit suites there in $(($(date +%s) - started)) s: $summary" \
  "($skipped skipped)"
