#!/usr/bin/env bash
# Starts the saver on its own many times on the e2e suites' sway and labwc
# desks and counts the starts whose clock showed on the primary
# (bench/tools/show_stress: two outputs, then four). Not a test and not in CI:
# a count to read, for a change to the saver's window or a new compositor.
# Needs root and a native build (scripts/build.sh hack).
# Usage: bench/show_stress.sh [STARTS] [FOLDER]   (default 100, /tmp/blc-show-stress)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${BUILD_DIR:-$root/build}
starts=${1:-100}
folder=${2:-/tmp/blc-show-stress}
tool=$out/native/bench/show_stress
hack=$out/linux/binaryledclock
for need in "$tool" "$hack"; do
  [[ -x $need ]] || { echo "show_stress.sh: missing $need (scripts/build.sh hack first)" >&2; exit 1; }
done
mkdir -p "$folder"
for desk in sway labwc; do
  for outputs in 2 4; do
    extra=()
    [[ $outputs == 4 ]] && extra=(4)
    "$tool" "$desk" "$hack" "$starts" "$folder/$desk-$outputs" "${extra[@]}" | tee "$folder/$desk-$outputs.txt" | tail -1
  done
done
