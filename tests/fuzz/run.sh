#!/usr/bin/env bash
# Builds the fuzz targets with clang++ and libFuzzer (under ASan and UBSan) and
# runs each for a bounded time on a temporary copy of its committed corpus.
# Exits non-zero when a fuzzer finds a crash; the input is kept in
# $FUZZ_BUILD_DIR/artifacts and replays with: <fuzzer binary> <input file>.
#
# A longer run, an hour per fuzzer with a fresh seed:
#   FUZZ_SECONDS=3600 FUZZ_SEED=0 tests/fuzz/run.sh
#
#   FUZZ_SECONDS    seconds per fuzzer (default 10)
#   FUZZ_SEED       libFuzzer's seed (default 1, so a failure repeats; 0 draws one)
#   FUZZ_BUILD_DIR  build folder (default build/fuzz)
# Needs clang++ and libclang-rt-14-dev (Debian 12).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${FUZZ_BUILD_DIR:-$root/build/fuzz}
seconds=${FUZZ_SECONDS:-10}
seed=${FUZZ_SEED:-1}
jobs=$(nproc 2>/dev/null || echo 2)

if ! command -v clang++ >/dev/null; then
  echo "run.sh: clang++ is missing; install it with: apt-get install -y clang libclang-rt-14-dev" >&2
  exit 2
fi

# Warnings are the native tree's business; here only crashes count.
cmake -S "$root" -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBLC_FUZZ=ON -DBLC_WERROR=OFF >/dev/null
cmake --build "$out" -j "$jobs" --target codec_fuzzer dispatch_fuzzer wave_fuzzer >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out/artifacts"
status=0
for name in codec dispatch wave; do
  cp -r "$root/tests/fuzz/corpus/$name" "$work/$name"
  echo "== ${name}_fuzzer: ${seconds} s, seed ${seed}"
  if "$out/tests/fuzz/${name}_fuzzer" -max_total_time="$seconds" -seed="$seed" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/artifacts/${name}-" \
    "$work/$name" 2>"$work/${name}.log"; then
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^#[0-9]+.*DONE' "$work/${name}.log" || true
  else
    tail -n 40 "$work/${name}.log"
    echo "== ${name}_fuzzer FAILED; the input is in $out/artifacts" >&2
    status=1
  fi
done
exit "$status"
