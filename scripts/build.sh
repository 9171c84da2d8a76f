#!/usr/bin/env bash
# Builds both trees: the native one (core, tests, tools, and the Linux hack at
# build/linux/binaryledclock) and the MinGW-w64 one that makes the saver.
# BUILD_DIR picks another output folder (default build/).
# "build.sh saver" builds the saver alone.
set -euo pipefail
what=${1:-all}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${BUILD_DIR:-$root/build}
jobs=$(nproc 2>/dev/null || echo 2)
werror=${BLC_WERROR:-ON}

cmake -S "$root" -B "$out/win64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBLC_WERROR="$werror" >/dev/null
cmake --build "$out/win64" -j "$jobs"
[ "$what" = saver ] && exit 0

cmake -S "$root" -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DBLC_WERROR="$werror" \
  -DBLC_TESTS=ON -DBLC_SCR="$out/win64/BinaryLedClock.scr" -DBLC_HACK_DIR="$out/linux" >/dev/null
cmake --build "$out/native" -j "$jobs"
