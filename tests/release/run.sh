#!/usr/bin/env bash
# The release packages: scripts/package.sh run twice at once in two build
# folders must give the same bytes, the zip must hold the .scr that the other
# tests ran (BUILD_DIR/win64) and the .deb the hack they ran (BUILD_DIR/linux).
# BLC_RELEASE_DEB names a .deb built elsewhere (the published one, built on
# another release) that must pass the same package checks here. Each .deb
# then runs the README's command lines (check_readme.py).
# Usage: tests/release/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${BUILD_DIR:-$root/build}
here=$root/tests/release

"$here/check_zip.sh" selftest

runs=$out/release
rm -rf "$runs"
for run in a b; do
  mkdir -p "$runs/$run"
  BUILD_DIR=$runs/$run DIST_DIR=$runs/$run/dist "$root/scripts/package.sh" >"$runs/$run/log" 2>&1 &
done
failed=0
for job in $(jobs -p); do wait "$job" || failed=1; done
if [ $failed -ne 0 ]; then
  cat "$runs/a/log" "$runs/b/log" >&2
  echo "FAIL: scripts/package.sh failed" >&2
  exit 1
fi

packages=$(cd "$runs/a/dist" && ls)
[ -n "$packages" ] || { echo "FAIL: no packages in $runs/a/dist" >&2; exit 1; }
for package in $packages; do
  cmp "$runs/a/dist/$package" "$runs/b/dist/$package" ||
    { echo "FAIL: two builds of one commit give different $package" >&2; exit 1; }
  echo "reproducible: $package ($(stat -c %s "$runs/a/dist/$package") bytes)"
done

version=$(cat "$runs/a/package/win64/version.txt")
for package in $packages; do
  grep -qF "$package" "$root/README.md" || { echo "FAIL: README.md does not name $package" >&2; exit 1; }
done
"$here/check_zip.sh" "$runs/a/dist/BinaryLedClock-$version-windows-x64.zip" "$out/win64/BinaryLedClock.scr" \
  "$root/LICENSE" "$version"

deb=$runs/a/dist/binaryledclock_${version}_amd64.deb
# The package's files under each host (Xfce's skips where the release lacks it).
hosts_tests=("$out/native/tests/e2e/hack_hosts_e2e_tests" "$out/native/tests/e2e/hack_xfce_e2e_tests")
if [ -f "$deb" ]; then
  for program in binaryledclock binaryledclock-idle; do
    dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/libexec/xscreensaver/$program" |
      cmp - "$out/linux/$program" || { echo "FAIL: the .deb's $program is not the one tested" >&2; exit 1; }
  done
  "$here/check_deb.sh" "$deb" "$version" "$root/LICENSE" "$out/native/tests/release/deb_face_test" \
    "${hosts_tests[@]}"
  "$here/check_readme.py" selftest "$deb"
  "$here/check_readme.py" "$deb" "$root/README.md"
fi
if [ -n "${BLC_RELEASE_DEB:-}" ]; then
  "$here/check_deb.sh" "$BLC_RELEASE_DEB" "$version" "$root/LICENSE" \
    "$out/native/tests/release/deb_face_test" "${hosts_tests[@]}"
  "$here/check_readme.py" "$BLC_RELEASE_DEB" "$root/README.md"
fi
