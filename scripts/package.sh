#!/usr/bin/env bash
# Builds the release packages in a build folder of their own and writes them
# to dist/ (DIST_DIR): BinaryLedClock-<version>-windows-x64.zip, and the .deb
# once the tree has the Linux hack. File times come from SOURCE_DATE_EPOCH,
# by default the date of the last commit, so two runs give the same bytes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${BUILD_DIR:-$root/build}/package
dist=${DIST_DIR:-$root/dist}
jobs=$(nproc 2>/dev/null || echo 2)

"$root/scripts/deps.sh" package

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) ||
    { echo "Not a git checkout: set SOURCE_DATE_EPOCH to the release's date." >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "Note: the work tree has uncommitted changes; the packages hold them." >&2
fi

rm -rf "$out"
mkdir -p "$out" "$dist"
cmake -S "$root" -B "$out/win64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBLC_WERROR=ON >/dev/null
cmake --build "$out/win64" -j "$jobs" --target saver >/dev/null
version=$(cat "$out/win64/version.txt")

# The zip: fixed names, order, times and modes, no extra fields.
stage=$out/zip
mkdir -p "$stage"
cp "$out/win64/BinaryLedClock.scr" "$root/LICENSE" "$stage/"
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$root/packaging/windows/README.txt" >"$stage/README.txt"
(cd "$stage" && sha256sum BinaryLedClock.scr LICENSE README.txt >SHA256SUMS)
chmod 0644 "$stage"/*
touch -d "@$SOURCE_DATE_EPOCH" "$stage"/*
zip=$dist/BinaryLedClock-$version-windows-x64.zip
rm -f "$zip"
(cd "$stage" && TZ=UTC zip -q -X -D "$zip" BinaryLedClock.scr LICENSE README.txt SHA256SUMS)

packages=("$zip")

# The .deb: the hack alone (no tests), packaged by CPack.
if [ -f "$root/hack/CMakeLists.txt" ]; then
  cmake -S "$root" -B "$out/linux" -DCMAKE_BUILD_TYPE=Release -DBLC_WERROR=ON -DBLC_TESTS=OFF \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
  cmake --build "$out/linux" -j "$jobs" --target binaryledclock >/dev/null
  # CPack talks on stderr even when all is well: its words are shown only on a failure.
  (cd "$out/linux" && cpack -G DEB >cpack.log 2>&1) || { cat "$out/linux/cpack.log" >&2; exit 1; }
  deb=$dist/binaryledclock_${version}_amd64.deb
  cp "$out/linux/packages/$(basename "$deb")" "$deb"
  packages+=("$deb")
fi

for package in "${packages[@]}"; do
  echo "$(stat -c %s "$package") bytes  $(sha256sum "$package" | cut -d' ' -f1)  $package"
done
