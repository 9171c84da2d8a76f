#!/usr/bin/env bash
# The hack builds as the README says on a machine without GoogleTest: the
# configure says the tests are left out, and the hack alone builds, installs
# and runs.
# Usage: check_build_without_gtest.sh SOURCE_DIR
set -euo pipefail
source=$1
tree=$(mktemp -d /tmp/blc-nogtest-XXXXXX)
trap 'rm -rf "$tree"' EXIT
log=$(cmake -S "$source" -B "$tree" -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON 2>&1) ||
  { echo "$log" >&2; echo "FAIL: the configure without GoogleTest stops" >&2; exit 1; }
grep -q "GoogleTest not found: building without the tests" <<<"$log" ||
  { echo "$log" >&2; echo "FAIL: the configure does not say the tests are left out" >&2; exit 1; }
[ ! -e "$tree/tests" ] || { echo "FAIL: the tests were configured without GoogleTest" >&2; exit 1; }
cmake --build "$tree" -j "$(nproc)" --target binaryledclock >"$tree/build.log" 2>&1 ||
  { cat "$tree/build.log" >&2; echo "FAIL: the hack does not build without GoogleTest" >&2; exit 1; }
# The README's next step, the install, with nothing else built.
cmake --install "$tree" --prefix "$tree/usr" >"$tree/install.log" 2>&1 ||
  { cat "$tree/install.log" >&2; echo "FAIL: the install after building the hack alone" >&2; exit 1; }
hack=$tree/usr/libexec/xscreensaver/binaryledclock
"$hack" --version | grep -q '^binaryledclock [0-9]' ||
  { echo "FAIL: the hack built without GoogleTest does not run" >&2; exit 1; }
"$(dirname "$0")/check_host_files.sh" "$tree/usr" "$hack"
echo "built and installed without GoogleTest: $hack"
