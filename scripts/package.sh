#!/usr/bin/env bash
# Builds the release packages in a build folder of their own and writes them
# to dist/ (DIST_DIR): BinaryLedClock-<version>-windows-x64.zip, and the Debian
# source package and the .debs (below): this machine's, and cross-built those
# of the architectures in BLC_DEB_ARCHES (default arm64 armhf i386; as root,
# scripts/deps.sh adds each to dpkg's architectures for its libraries). The
# zip's file times come from SOURCE_DATE_EPOCH, by default the date of the
# last commit, so two runs give the same bytes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${BUILD_DIR:-$root/build}/package
dist=${DIST_DIR:-$root/dist}
jobs=$(nproc 2>/dev/null || echo 2)

# The published .debs' other architectures; BLC_DEB_ARCHES= for this machine's alone.
read -r -a arches <<<"${BLC_DEB_ARCHES-arm64 armhf i386}"

"$root/scripts/deps.sh" package
[ ${#arches[@]} -eq 0 ] || "$root/scripts/deps.sh" cross "${arches[@]}"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) ||
    { echo "Not a git checkout: set SOURCE_DATE_EPOCH to the release's date." >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "Note: the work tree has uncommitted changes; the packages hold those of tracked files." >&2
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

# The Debian packages, the way Debian's builders make them: dpkg-buildpackage
# on the upstream tarball of the commit (scripts/tarball.sh) with the commit's
# debian/, which gives the source package (.dsc, .orig.tar.xz, .debian.tar.xz)
# and the .deb. Uncommitted changes to tracked files go in through a commit
# object of the work tree (git stash create, dated as HEAD, so two runs make
# one); new files not yet added to git stay out. The build dates its files by
# debian/changelog, not by SOURCE_DATE_EPOCH.
# A copy of the tree without git packs its files as they are (tarball.sh).
if [ -d "$root/debian" ]; then
  debs=$out/debian
  mkdir -p "$debs"
  if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    date=$(git -C "$root" log -1 --format=%cI)
    commit=$(GIT_AUTHOR_DATE=$date GIT_COMMITTER_DATE=$date git -C "$root" stash create)
    commit=${commit:-$(git -C "$root" rev-parse HEAD)}
    tarball=$("$root/scripts/tarball.sh" "$commit" "$debs")
    tar -xf "$tarball" -C "$debs"
    git -C "$root" archive "$commit" debian | tar -x -C "$debs/binaryledclock-$version"
  else
    tarball=$("$root/scripts/tarball.sh" HEAD "$debs")
    tar -xf "$tarball" -C "$debs"
    cp -r "$root/debian" "$debs/binaryledclock-$version/"
  fi
  source=$debs/binaryledclock-$version
  (cd "$source" && env -u SOURCE_DATE_EPOCH dpkg-buildpackage -us -uc -j"$jobs" >"$debs/build.log" 2>&1) ||
    { tail -n 80 "$debs/build.log" >&2; echo "dpkg-buildpackage failed: $debs/build.log" >&2; exit 1; }
  debian_version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
  files=("binaryledclock_${debian_version}_$(dpkg --print-architecture).deb" "binaryledclock_${debian_version}.dsc"
    "binaryledclock_${version}.orig.tar.xz" "binaryledclock_${debian_version}.debian.tar.xz")
  # The other architectures' .debs, cross-built from the same source as
  # Debian's builders would (the cross profile; their unit suites run under
  # qemu-user in scripts/cross.sh instead).
  for arch in "${arches[@]}"; do
    (cd "$source" && env -u SOURCE_DATE_EPOCH DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" \
      dpkg-buildpackage -a"$arch" -Pcross,nocheck -us -uc -B -j"$jobs" >"$debs/build-$arch.log" 2>&1) ||
      { tail -n 80 "$debs/build-$arch.log" >&2; echo "dpkg-buildpackage -a$arch failed: $debs/build-$arch.log" >&2; exit 1; }
    files+=("binaryledclock_${debian_version}_$arch.deb")
  done
  for file in "${files[@]}"; do
    cp "$debs/$file" "$dist/$file"
    packages+=("$dist/$file")
  done
fi

for package in "${packages[@]}"; do
  echo "$(stat -c %s "$package") bytes  $(sha256sum "$package" | cut -d' ' -f1)  $package"
done
