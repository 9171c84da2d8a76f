#!/usr/bin/env bash
# How late each new second shows, side by side in one run on one Xvfb screen:
# the Linux hack (--root), the saver under Wine and xclock -digital -update 1,
# and with a BEFORE build folder the hack and the saver of that build too.
# Each run starts its program 0.45 s past a second (bench/tools/lag_probe) and
# records, for each change of the seconds, how far past the full second it
# was first seen (sampled every 2 ms). Writes LAG.md and raw/lag_runs.txt.
# Not a test: goals are reported, never asserted.
# Usage: bench/lag.sh BUILD_DIR RESULTS SECONDS REPEATS [BEFORE_BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1 results=$2 seconds=$3 repeats=$4 before=${5:-}
probe=$out/native/bench/lag_probe
[[ -x $probe ]] || { echo "bench: missing $probe (build first)" >&2; exit 1; }

# shellcheck source=wine/session.sh
source "$here/wine/session.sh"
work=$(mktemp -d /tmp/blc-bench-lag.XXXXXX)
trap 'blc_cleanup; rm -rf "$work"' EXIT
log() { printf '[bench %s] %s\n' "$(date +%T)" "$*" >&2; }

# The panel's second row through its lamps' centres on a 1280x720 screen at
# 96 dpi, and xclock's face where it maps without a window manager.
lamps=(495 414 290 1)
clock=(0 0 234 36)

progs=()
add() {  # name build_dir
  local name=$1 dir=$2
  [[ -x $dir/linux/binaryledclock ]] && { mkdir -p "$work/$name-hack"; cp "$dir/linux/binaryledclock" "$work/$name-hack/"; progs+=("$name-hack"); }
  [[ -f $dir/win64/BinaryLedClock.scr ]] && { mkdir -p "$work/$name-saver"; cp "$dir/win64/BinaryLedClock.scr" "$work/$name-saver/"; progs+=("$name-saver"); }
  return 0
}
add now "$out"
[[ -n $before ]] && add before "$before"
progs+=(xclock)

blc_start_xvfb
blc_boot_prefix

# Appends: prog rep lag_ms, one line per new second seen.
run_one() {
  local prog=$1 rep=$2 area=("${lamps[@]}") settle=500 cmd=()
  case $prog in
    *-hack) cmd=("$work/$prog/binaryledclock" --root) ;;
    *-saver) settle=3000 cmd=(wine "$work/$prog/BinaryLedClock.scr" /s) ;;
    xclock) area=("${clock[@]}") cmd=(env -u WINEPREFIX xclock -digital -update 1) ;;
  esac
  local lines
  lines=$("$probe" "${area[@]}" 450 "$settle" "$seconds" -- "${cmd[@]}" 2>/dev/null) || true
  sed -n 's/^lag_ms=//p' <<<"$lines" | awk -v p="$prog" -v r="$rep" '{print p, r, $1}' \
    >>"$work/lags.txt"
  log "lag $prog/$rep: $(grep -c "^$prog $rep " "$work/lags.txt" || true) changes"
  sleep 1
}

: >"$work/lags.txt"
log "lag runs: ${seconds} s each, ${repeats} repeats, on $DISPLAY"
for ((rep = 1; rep <= repeats; rep++)); do
  for ((i = 0; i < ${#progs[@]}; i++)); do
    run_one "${progs[(i + rep - 1) % ${#progs[@]}]}" "$rep"
  done
done
blc_cleanup

mkdir -p "$results/raw"
cp "$work/lags.txt" "$results/raw/lag_runs.txt"
label() {
  case $1 in
    now-hack) echo "hack" ;;
    now-saver) echo "saver under Wine" ;;
    before-hack) echo "hack, before" ;;
    before-saver) echo "saver under Wine, before" ;;
    xclock) echo "\`xclock -digital -update 1\`" ;;
  esac
}
{
  echo "# How late each new second shows"
  echo
  echo "- Date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "- Machine: $(uname -m), $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), $(nproc) CPUs"
  echo "- Xvfb 1280x720x24, $(wine --version 2>/dev/null || echo "no Wine"); ${seconds} s per run, ${repeats} repeat(s)"
  echo "- Command: \`scripts/bench.sh --lag$([[ -n $before ]] && echo " --before BUILD_DIR")\` (raw figures in \`raw/lag_runs.txt\`)"
  echo
  echo "Each program is started 0.45 s past a second and watched with XGetImage every 2 ms:"
  echo "the lag of a new second is how far past the wall clock's full second it was first"
  echo "seen. The hack and the saver are watched through their second lamps, xclock through"
  echo "its face."
  echo
  echo "| program | new seconds | median lag, ms | worst lag, ms |"
  echo "|---|---:|---:|---:|"
  for prog in "${progs[@]}"; do
    awk -v p="$prog" '$1 == p {print $3}' "$work/lags.txt" | sort -g | awk -v l="$(label "$prog")" '
      {v[NR] = $1}
      END {
        if (!NR) { printf "| %s | 0 | — | — |\n", l; exit }
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "| %s | %d | %.1f | %.1f |\n", l, NR, m, v[NR]
      }'
  done
  echo
  echo "Goals: median at most 10 ms for the hack, at most 25 ms for the saver under Wine."
} >"$results/LAG.md"
log "done: $results/LAG.md"
