#!/usr/bin/env bash
# Builds both trees: the MinGW-w64 one that makes the saver and the native one
# (core, tests, tools, and the Linux program at build/linux/binaryledclock).
# BUILD_DIR picks another output folder (default build/).
# "build.sh saver" builds the saver alone; "build.sh hack" the native tree
# alone (no MinGW needed: the tests of the .scr are then left out or skip).
set -euo pipefail
what=${1:-all}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${BUILD_DIR:-$root/build}
jobs=$(nproc 2>/dev/null || echo 2)
werror=${BLC_WERROR:-ON}

case "$what" in
  all | saver | hack) ;;
  *) echo "usage: $0 [all|saver|hack]" >&2; exit 2 ;;
esac

scr=""
if [ "$what" != hack ]; then
  cmake -S "$root" -B "$out/win64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBLC_WERROR="$werror" >/dev/null
  cmake --build "$out/win64" -j "$jobs"
  [ "$what" = saver ] && exit 0
  scr=$out/win64/BinaryLedClock.scr
fi

cmake -S "$root" -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DBLC_WERROR="$werror" \
  -DBLC_TESTS=ON -DBLC_SCR="$scr" -DBLC_HACK_DIR="$out/linux" >/dev/null
cmake --build "$out/native" -j "$jobs"
