#!/usr/bin/env bash
# Every test: installs what is missing, checks the C++ format, builds both
# trees, runs the unit, asset, build-check, soak and end-to-end tests, the
# sanitizer build of the unit tests (clang), a bounded run of each fuzzer and the
# checks of the packages, and fails when the run changed the user accounts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${BUILD_DIR:-$root/build}
export BUILD_DIR=$out
jobs=$(nproc 2>/dev/null || echo 2)
started=$(date +%s)

"$root/scripts/deps.sh" test

# The tests leave no account behind: the users and groups after the run are
# those before it (as root the host tests make system users and remove them).
accounts=$(mktemp -d)
cp /etc/passwd /etc/group "$accounts/"
check_accounts() {
  local status=$? file
  for file in passwd group; do
    if ! diff "$accounts/$file" "/etc/$file" >"$accounts/$file.diff"; then
      echo "FAIL: the tests changed /etc/$file:" >&2
      cat "$accounts/$file.diff" >&2
      status=1
    fi
  done
  rm -rf "$accounts"
  exit $status
}
trap check_accounts EXIT

# The C++ files are in the committed format, so a contributor's
# git clang-format touches only the lines they change.
if ! git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  echo "Note: not a git checkout, so the format of the C++ files is not checked." >&2
elif ! format=$(cd "$root" && git ls-files -z '*.cpp' '*.h' |
  xargs -0 -r clang-format --dry-run -Werror 2>&1); then
  echo "FAIL: not in the format of .clang-format (fix with clang-format -i FILE):" >&2
  files=$(grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$format" | cut -d: -f1 | sort | uniq -c |
    awk '{print "  " $2 " (" $1 " places)"}' || true)
  echo "${files:-$format}" >&2
  echo "(checked with $(clang-format --version))" >&2
  exit 1
else
  echo "Format: every C++ file as $(clang-format --version | sed 's/ *(.*//') formats it."
fi

"$root/scripts/build.sh"

# Unit and sound tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# built with clang (the other build is GCC's), the whole tree, so that neither
# compiler warns anywhere.
cmake -S "$root" -B "$out/asan" -DCMAKE_BUILD_TYPE=Debug -DBLC_SANITIZE=ON -DBLC_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$out/asan" -j "$jobs"
"$out/asan/tests/unit_tests" --gtest_brief=1
"$out/asan/tests/sound/sound_tests" --gtest_brief=1

if [ -x "$root/tests/fuzz/run.sh" ]; then
  "$root/tests/fuzz/run.sh"
fi

ctest --test-dir "$out/native" --output-on-failure -j "$jobs"
# ctest names a suite that skipped as a whole (exit 77) but not why: the
# reason its driver printed.
awk '/^[0-9]+\/[0-9]+ Test: /{name = $3} sub(/^\[e2e\] skipped: /, "") {print "Skipped " name ": " $0}' \
  "$out/native/Testing/Temporary/LastTest.log"
# The release packages, built twice and checked against what the tests ran.
"$root/tests/release/run.sh"
echo "All tests ran in $(($(date +%s) - started)) s."
