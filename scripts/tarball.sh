#!/usr/bin/env bash
# Makes the upstream tarball of the Debian source package from a commit:
# tarball.sh [COMMIT [OUT_DIR]] writes binaryledclock_VERSION.orig.tar.xz
# (VERSION from the commit's CMakeLists.txt) to OUT_DIR (default dist/) and
# prints its path. The same commit gives the same bytes wherever the clone is:
# git archive names no folder of the clone and dates every file by the commit,
# the modes are fixed by one umask, and xz runs single-threaded at one level.
# debian/ is left out: the Debian packaging travels in its own tarball. In a
# copy of the tree without git, the tree's files are packed instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=${1:-HEAD}
dist=${2:-$root/dist}

if ! git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  # A copy of the tree without its git (a worktree's copy in a Debian root):
  # its files as they are, in name order, dated by SOURCE_DATE_EPOCH.
  [ "$commit" = HEAD ] && [ -n "${SOURCE_DATE_EPOCH:-}" ] ||
    { echo "tarball.sh: $root is no git checkout: give no commit, and set SOURCE_DATE_EPOCH" >&2; exit 1; }
  version=$(sed -n 's/^project(BinaryLedClock VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
  mkdir -p "$dist"
  tarball=$(cd "$dist" && pwd)/binaryledclock_$version.orig.tar.xz
  tar -C "$root" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner --mode=u+rwX,go+rX,go-w \
    --mtime="@$SOURCE_DATE_EPOCH" --exclude=./.git --exclude=./build --exclude=./dist --exclude=./out \
    --exclude=./debian --exclude="*.orig.tar.xz*" --transform="s:^\.:binaryledclock-$version:" -cf - . |
    xz -9 -T1 -c >"$tarball.new"
  mv "$tarball.new" "$tarball"
  echo "$tarball"
  exit 0
fi
commit=$(git -C "$root" rev-parse --verify "$commit^{commit}")
version=$(git -C "$root" show "$commit:CMakeLists.txt" |
  sed -n 's/^project(BinaryLedClock VERSION \([0-9.]*\) .*/\1/p')
[ -n "$version" ] || { echo "tarball.sh: no version in $commit's CMakeLists.txt" >&2; exit 1; }
mkdir -p "$dist"
tarball=$(cd "$dist" && pwd)/binaryledclock_$version.orig.tar.xz
git -C "$root" -c tar.umask=0022 -c core.autocrlf=false archive --format=tar \
  --prefix="binaryledclock-$version/" "$commit" -- . ':(exclude)debian' |
  xz -9 -T1 -c >"$tarball.new"
mv "$tarball.new" "$tarball"
echo "$tarball"
