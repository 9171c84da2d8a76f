#!/usr/bin/env bash
# The release packages: scripts/package.sh run twice at once in two build
# folders of different names must give the same bytes (the zip, the Debian
# source package and the .deb); the zip must hold the .scr that the other
# tests ran (BUILD_DIR/win64). The .deb is Debian's build of the same commit
# (Debian's flags, its unit suites run in the build), so its programs are
# checked as unpacked and, on a machine made for the run, installed
# (check_deb.sh); lintian checks the source package and the .deb
# (check_lintian.sh), and autopkgtest runs debian/tests on the installed
# package (check_autopkgtest.sh: in a throw-away root of its own unless this
# machine is one). BLC_RELEASE_DEB names a .deb built elsewhere (the
# published one, built on another release) that must pass the same package
# checks here. Each .deb then runs the README's command lines (check_readme.py).
# Where the published packages are built (Debian 12), the other
# architectures' .debs are built too and checked the same way, their
# programs under qemu-user, and their unit suites run there (scripts/cross.sh).
# Usage: tests/release/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${BUILD_DIR:-$root/build}
here=$root/tests/release

"$here/check_zip.sh" selftest

# The other architectures this release's checks cross-build (where the
# published packages are built): their .debs come from each run too.
read -r -a arches <<<"$("$root/scripts/deps.sh" cross-arches)"
# What the two runs below need, installed once: two at once would race for apt's lock.
"$root/scripts/deps.sh" package
[ ${#arches[@]} -eq 0 ] || "$root/scripts/deps.sh" cross "${arches[@]}"
runs=$out/release
rm -rf "$runs"
# The names differ, and their lengths: no build path may reach the bytes. The
# second build skips the unit suites (nocheck), which must not change them either.
for run in a second-build; do
  mkdir -p "$runs/$run"
  options=${DEB_BUILD_OPTIONS:-}
  [ "$run" = a ] || options+=" nocheck"
  BUILD_DIR=$runs/$run DIST_DIR=$runs/$run/dist DEB_BUILD_OPTIONS=$options BLC_DEB_ARCHES="${arches[*]}" \
    "$root/scripts/package.sh" \
    >"$runs/$run/log" 2>&1 &
done
failed=0
for job in $(jobs -p); do wait "$job" || failed=1; done
if [ $failed -ne 0 ]; then
  cat "$runs/a/log" "$runs/second-build/log" >&2
  echo "FAIL: scripts/package.sh failed" >&2
  exit 1
fi

packages=$(cd "$runs/a/dist" && ls)
[ -n "$packages" ] || { echo "FAIL: no packages in $runs/a/dist" >&2; exit 1; }
for package in $packages; do
  cmp "$runs/a/dist/$package" "$runs/second-build/dist/$package" ||
    { echo "FAIL: two builds of one commit give different $package" >&2; exit 1; }
  echo "reproducible: $package ($(stat -c %s "$runs/a/dist/$package") bytes)"
done

version=$(cat "$runs/a/package/win64/version.txt")
for package in $packages; do
  grep -qF "$package" "$root/README.md" || { echo "FAIL: README.md does not name $package" >&2; exit 1; }
done
"$here/check_zip.sh" "$runs/a/dist/BinaryLedClock-$version-windows-x64.zip" "$out/win64/BinaryLedClock.scr" \
  "$root/LICENSE" "$version"

debian_version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
deb=$runs/a/dist/binaryledclock_${debian_version}_amd64.deb
dsc=$runs/a/dist/binaryledclock_${debian_version}.dsc
# The package's files under each host (Xfce's skips where the release lacks it).
hosts_tests=("$out/native/tests/e2e/hack_hosts_e2e_tests" "$out/native/tests/e2e/hack_xfce_e2e_tests")
foreign=()
for arch in "${arches[@]}"; do foreign+=("$runs/a/dist/binaryledclock_${debian_version}_$arch.deb"); done
if [ -f "$deb" ]; then
  "$here/check_lintian.sh" "$dsc" "$deb" "${foreign[@]}"
  "$here/check_autopkgtest.sh" "$deb" "$dsc"
  "$here/check_deb.sh" "$deb" "$debian_version" "$root/LICENSE" "$out/native/tests/release/deb_face_test" \
    "${hosts_tests[@]}"
  "$here/check_readme.py" selftest "$deb"
  "$here/check_readme.py" "$deb" "$root/README.md"
fi
# Each other architecture: its unit suites run there (under qemu-user, or
# natively where this machine runs it), and its .deb checked as this
# machine's, its programs under the same emulator.
for arch in "${arches[@]}"; do
  "$root/scripts/cross.sh" "$arch"
  emulator=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:STRING=//p' "$out/cross-$arch/CMakeCache.txt" | tr ';' ' ')
  BLC_DEB_ARCH=$arch BLC_DEB_EMULATOR=$emulator "$here/check_deb.sh" \
    "$runs/a/dist/binaryledclock_${debian_version}_$arch.deb" "$debian_version" "$root/LICENSE" \
    "$out/native/tests/release/deb_face_test"
done
if [ -n "${BLC_RELEASE_DEB:-}" ]; then
  "$here/check_deb.sh" "$BLC_RELEASE_DEB" "$debian_version" "$root/LICENSE" \
    "$out/native/tests/release/deb_face_test" "${hosts_tests[@]}"
  "$here/check_readme.py" "$BLC_RELEASE_DEB" "$root/README.md"
fi
