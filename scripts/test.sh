#!/usr/bin/env bash
# Every test: installs what is missing, builds both trees, runs the unit,
# asset, build-check, soak and end-to-end tests, the sanitizer build of the
# unit tests, a bounded run of each fuzzer and the checks of the packages.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${BUILD_DIR:-$root/build}
export BUILD_DIR=$out
jobs=$(nproc 2>/dev/null || echo 2)
started=$(date +%s)

"$root/scripts/deps.sh" test
"$root/scripts/build.sh"

# Unit and sound tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S "$root" -B "$out/asan" -DCMAKE_BUILD_TYPE=Debug -DBLC_SANITIZE=ON -DBLC_WERROR=ON >/dev/null
cmake --build "$out/asan" -j "$jobs" --target unit_tests sound_tests
"$out/asan/tests/unit_tests" --gtest_brief=1
"$out/asan/tests/sound/sound_tests" --gtest_brief=1

if [ -x "$root/tests/fuzz/run.sh" ]; then
  "$root/tests/fuzz/run.sh"
fi

ctest --test-dir "$out/native" --output-on-failure -j "$jobs"
# The release packages, built twice and checked against what the tests ran.
"$root/tests/release/run.sh"
echo "All tests ran in $(($(date +%s) - started)) s."
