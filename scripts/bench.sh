#!/usr/bin/env bash
# Measures the saver and writes bench/results/RESULTS.md and cpu.png:
#  1. per tick on the null desktop: instructions (callgrind), heap allocations,
#     nanoseconds (Google Benchmark);
#  2. whole processes under Wine on Xvfb, side by side in one run and each for
#     the same wall-clock window: (a) BinaryLedClock.scr /s, (b) the floor
#     program bench/floor/floor.cpp, (c) xclock -digital -update 1;
#  3. the Linux hack natively on Xvfb against its Xlib floor, xclock beside
#     them, and the hack on its own (--saver) against the floor with the
#     watchdog's wakes, each pair at once (bench/native.sh, bench/results/NATIVE.md);
#  4. the idle watcher (--idle) on Xvfb: CPU, wake-ups and memory while it
#     waits, and the end of the idle time to the first frame (bench/idle.sh,
#     bench/results/IDLE.md).
# Not a test: goals are reported, never asserted.
# Usage: scripts/bench.sh [--quick] [--window SECONDS] [--repeats N] [--no-build] [--profile]
#                         [--native-only] [--idle-only] [--desk | --desk-only]
#                         [--lag [--before BUILD_DIR]]
# --profile adds bench/results/PROFILE.md: the calls and the CPU of floor
# variants that explain the saver's CPU beside the floor (bench/profile.sh).
# --desk adds bench/results/DESK.md: the saver on a desk of two monitors
# against one (Xorg's dummy driver, root only), same run; --desk-only runs that alone.
# --native-only runs part 3 alone, --idle-only part 4.
# --lag runs only bench/lag.sh: how late each new second shows (bench/results/LAG.md),
# --window seconds per run (default 10); --before adds the hack and saver of another build.
# BUILD_DIR picks the build folder (default build/), BENCH_RESULTS the output,
# BLC_BENCH_DISPLAY_FIRST the first of the ten X displays tried (default 60).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${BUILD_DIR:-$root/build}
results=${BENCH_RESULTS:-$root/bench/results}
window=""
repeats=3
build=1
profile=0
native_only=0
desk=0
lag=0
before=""
while (($#)); do
  case $1 in
    --quick) window=10 repeats=1 ;;
    --window) window=$2; shift ;;
    --repeats) repeats=$2; shift ;;
    --no-build) build=0 ;;
    --profile) profile=1 ;;
    --native-only) native_only=1 ;;
    --desk) desk=1 ;;
    --desk-only) desk=2 ;;
    --lag) lag=1 ;;
    --before) before=$2; shift ;;
    --idle-only) native_only=2 ;;
    -h | --help) sed -n '2,23p' "$0"; exit 0 ;;
    *) echo "bench: unknown option $1" >&2; exit 64 ;;
  esac
  shift
done
window=${window:-$( ((lag)) && echo 10 || echo 60)}
[[ $window =~ ^[0-9]+$ && $window -ge 5 ]] || { echo "bench: --window needs >= 5 s" >&2; exit 64; }
[[ $repeats =~ ^[0-9]+$ && $repeats -ge 1 ]] || { echo "bench: --repeats needs >= 1" >&2; exit 64; }

"$root/scripts/deps.sh" bench  # installs what is missing, as root

# shellcheck source=../bench/wine/session.sh
source "$root/bench/wine/session.sh"
# shellcheck source=../bench/wine/desk.sh
source "$root/bench/wine/desk.sh"
work=$(mktemp -d /tmp/blc-bench.XXXXXX)
finish() {
  blc_cleanup
  blc_stop_dummy_xorg
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM

log() { printf '[bench %s] %s\n' "$(date +%T)" "$*" >&2; }

# --- build ---------------------------------------------------------------------
scr=$out/win64/BinaryLedClock.scr
bin=$out/native/bench
floor=$out/bench/floor.exe
floor_imports=$out/bench/floor-imports.exe
if ((build)); then
  log "building into $out"
  BUILD_DIR=$out "$root/scripts/build.sh"
  mkdir -p "$out/bench"
  # Built like the saver: optimised, static, no console.
  x86_64-w64-mingw32-g++ -std=c++17 -O2 -Wall -Wextra -Wpedantic -Werror -static -s -mwindows \
    "$root/bench/floor/floor.cpp" -o "$floor" -lgdi32
  x86_64-w64-mingw32-g++ -std=c++17 -O2 -Wall -Wextra -Wpedantic -Werror -static -s -mwindows \
    -DFLOOR_SAVER_IMPORTS "$root/bench/floor/floor.cpp" -o "$floor_imports" -lgdi32 -lwinmm -lshell32
fi
if ((lag)); then
  "$root/bench/lag.sh" "$out" "$results" "$window" "$repeats" "$before"
  exit 0
fi
needs=("$bin/tick_counts" "$bin/tick_bench" "$bin/frame_probe" "$floor")
((desk == 2)) && needs=("$bin/frame_probe")
((native_only)) && needs=()  # bench/native.sh and bench/idle.sh name what they miss
for need in "${needs[@]}"; do
  [[ -x $need ]] || { echo "bench: missing $need (build first)" >&2; exit 1; }
done
[[ -f $scr ]] || log "no saver at $scr: its column stays empty"

# --- 3. a desk of two monitors against one (run first when asked for alone) -------
probe=$out/native/tests/e2e/helpers/probe.exe
# Appends: monitors rep first_ms cpu_min cpu_min_sched x_cpu_min_sched hwm_kb status
desk_run() {
  local monitors=$1 rep=$2 line pid first status=ok seen
  blc_lay_desk "$monitors"
  # A fresh wineserver per layout: Wine then lists the monitors as laid.
  wineserver -k 2>/dev/null || true
  wineserver -w
  wineserver -p
  seen=$(wine "$probe" 2>/dev/null | sed -n 's/^monitors=\([0-9]*\).*/\1/p')
  [[ $seen == "$monitors" ]] || status=wrong-desk
  local launched
  launched=$(date +%s.%N)
  line=$(cd "$work/desk"; "$bin/frame_probe" saver 30000 -- wine "$work/desk/BinaryLedClock.scr" /s) ||
    status=no-frame
  pid=$(sed -n 's/^pid=\([0-9]*\).*/\1/p' <<<"$line")
  first=$(sed -n 's/.*first_frame_ms=\(-*[0-9]*\).*/\1/p' <<<"$line")
  [[ -n $pid ]] || { log "desk $monitors/$rep: no pid ($line)"; return 0; }
  BLC_STARTED_PIDS+=("$pid")
  local t0 own0 ns0 xns0
  t0=$(date +%s.%N)
  own0=$(blc_cpu_ticks "$pid")
  ns0=$(blc_cpu_ns "$pid")
  xns0=$(blc_cpu_ns "$BLC_XORG_PID")
  while awk -v s="$launched" -v w="$window" -v n="$(date +%s.%N)" 'BEGIN {exit !(n < s + w)}'; do
    blc_alive "$pid" || { status=ended-early; break; }
    sleep 0.5
  done
  local t1 own1 ns1 xns1 hwm
  t1=$(date +%s.%N)
  own1=$(blc_cpu_ticks "$pid")
  ns1=$(blc_cpu_ns "$pid")
  xns1=$(blc_cpu_ns "$BLC_XORG_PID")
  hwm=$(blc_status_kb "$pid" VmHWM)
  blc_stop "$pid"
  awk -v m="$monitors" -v rep="$rep" -v first="${first:--1}" -v tck="$CLK_TCK" -v own0="$own0" \
    -v own1="$own1" -v ns0="$ns0" -v ns1="$ns1" -v xns0="$xns0" -v xns1="$xns1" -v t0="$t0" \
    -v t1="$t1" -v hwm="${hwm:-0}" -v st="$status" 'BEGIN {
      minutes = (t1 - t0) / 60
      printf "%s %s %d %.4f %.5f %.5f %d %s\n", m, rep, first, (own1 - own0) / tck / minutes,
        (ns1 - ns0) / 1e9 / minutes, (xns1 - xns0) / 1e9 / minutes, hwm, st
    }' >>"$work/desk_runs.txt"
  log "desk $monitors/$rep: $(tail -n 1 "$work/desk_runs.txt")"
  sleep 1
}

desk_part() {
  [[ -f $scr && -f $probe ]] || { log "desk: needs the saver and $probe"; return 0; }
  [[ $(id -u) == 0 ]] || { log "desk: Xorg's dummy driver needs root; skipped"; return 0; }
  log "desk: Xorg's dummy driver, window ${window} s, ${repeats} repeats"
  blc_start_dummy_xorg "$work"
  blc_boot_prefix
  mkdir -p "$work/desk"
  cp "$scr" "$work/desk/"
  : >"$work/desk_runs.txt"
  for ((rep = 1; rep <= repeats; rep++)); do
    # Alternate which desk goes first.
    if ((rep % 2)); then desk_run 1 "$rep"; desk_run 2 "$rep"; else desk_run 2 "$rep"; desk_run 1 "$rep"; fi
  done
  blc_cleanup
  blc_stop_dummy_xorg
  mkdir -p "$results/raw"
  cp "$work/desk_runs.txt" "$results/raw/desk_runs.txt"
  "$root/bench/desk_report.sh" "$results/raw/desk_runs.txt" "$window" "$repeats" \
    "$(wine --version 2>/dev/null || echo unknown)" >"$results/DESK.md"
  log "done: $results/DESK.md"
}
if ((desk == 2)); then
  desk_part
  exit 0
fi
if ((native_only == 1)); then
  "$root/bench/native.sh" "$out" "$results" "$window" "$repeats"
  exit 0
fi
if ((native_only == 2)); then
  "$root/bench/idle.sh" "$out" "$results" "$window" "$repeats"
  exit 0
fi

# --- 1. per tick on the null desktop ---------------------------------------------
log "ticks: allocations, callgrind, Google Benchmark"
"$bin/tick_counts" >"$work/allocs.txt"
(cd "$work" && valgrind --tool=callgrind --instr-atstart=no \
  --callgrind-out-file="$work/cg.out" "$bin/tick_counts" >/dev/null 2>"$work/valgrind.log")
: >"$work/ir.txt"
for dump in "$work"/cg.out.*; do
  label=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
  total=$(awk '$1 == "totals:" {print $2}' "$dump")
  [[ -n $label && -n $total ]] || continue
  awk -v k="${label%%:*}" -v n="${label##*:}" -v t="$total" 'BEGIN {printf "%s %.1f\n", k, t / n}' \
    >>"$work/ir.txt"
  # Where a refresh allocates: the callers of the string allocator.
  if [[ ${label%%:*} == refresh_unchanged ]]; then
    callgrind_annotate --tree=caller "$dump" 2>/dev/null |
      sed 's/std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >/string/g;
           s/ \[[^]]*\]//g' |
      awk '/^ *[0-9,]+ .*< /{callers = callers $0 "\n"; next}
           /\*  .*(_M_create|operator new)/{printf "%s%s\n\n", callers, $0}
           {callers = ""}' >"$work/alloc_sites.txt"
  fi
done
"$bin/tick_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 --benchmark_format=csv 2>/dev/null |
  awk -F, '$1 ~ /_median"$/ {gsub(/"/, "", $1); sub(/_median$/, "", $1); print $1, $4}' \
    >"$work/ns.txt"

# --- 2. whole processes under Wine on Xvfb ------------------------------------------
log "Wine: display and prefix"
blc_start_xvfb
blc_boot_prefix
mkdir -p "$work/a" "$work/b" "$work/c"
[[ -f $scr ]] && cp "$scr" "$work/a/"  # a folder of its own: no hour.wav beside it
cp "$floor" "$work/b/"
# Wine 8 has no GetGuiResources, so the process's live GDI objects come from
# Wine's own trace of every handle it allocates and frees.
gdi_env=(env WINEDEBUG=-all,+gdi)

# One run: launch, first frame, then CPU and memory over the rest of the window.
# Appends: prog rep first_ms startup_s cpu_min tree_cpu_min x_cpu_min hwm_kb tree_rss_kb
# cpu_min_sched x_cpu_min_sched status (per minute: CPU seconds per minute)
run_one() {
  local prog=$1 rep=$2 look cmd=()
  case $prog in
    a) look=saver cmd=(wine "$work/a/BinaryLedClock.scr" /s) ;;
    b) look=saver cmd=(wine "$work/b/floor.exe") ;;
    c) look=clock cmd=(env -u WINEPREFIX xclock -digital -update 1) ;;
  esac
  local launched line pid first status=ok
  launched=$(date +%s.%N)
  line=$(cd "$work/$prog"; "$bin/frame_probe" "$look" 30000 -- "${cmd[@]}") ||
    status=no-frame
  pid=$(sed -n 's/^pid=\([0-9]*\).*/\1/p' <<<"$line")
  first=$(sed -n 's/.*first_frame_ms=\(-*[0-9]*\).*/\1/p' <<<"$line")
  [[ -n $pid ]] || { log "run $prog/$rep: no pid ($line)"; return 0; }
  BLC_STARTED_PIDS+=("$pid")

  local -A tree0=()
  local t0 own0 x0 ns0 xns0 p
  t0=$(date +%s.%N)
  own0=$(blc_cpu_ticks "$pid")
  x0=$(blc_cpu_ticks "$BLC_XVFB_PID")
  ns0=$(blc_cpu_ns "$pid")
  xns0=$(blc_cpu_ns "$BLC_XVFB_PID")
  if [[ $prog != c ]]; then
    for p in $(blc_prefix_pids); do tree0[$p]=$(blc_cpu_ticks "$p"); done
  fi

  while awk -v s="$launched" -v w="$window" -v n="$(date +%s.%N)" 'BEGIN {exit !(n < s + w)}'; do
    blc_alive "$pid" || { status=ended-early; break; }
    sleep 0.5
  done

  local t1 own1 x1 ns1 xns1 hwm tree_cpu=0 tree_rss=0 pids=()
  t1=$(date +%s.%N)
  own1=$(blc_cpu_ticks "$pid")
  x1=$(blc_cpu_ticks "$BLC_XVFB_PID")
  ns1=$(blc_cpu_ns "$pid")
  xns1=$(blc_cpu_ns "$BLC_XVFB_PID")
  hwm=$(blc_status_kb "$pid" VmHWM)
  if [[ $prog != c ]]; then
    mapfile -t pids < <(blc_prefix_pids)
    for p in "${pids[@]}"; do tree_cpu=$((tree_cpu + $(blc_cpu_ticks "$p") - ${tree0[$p]:-0})); done
    tree_rss=$(blc_sum_rss_kb "${pids[@]}")
  fi
  blc_stop "$pid"
  awk -v prog="$prog" -v rep="$rep" -v first="${first:--1}" -v tck="$CLK_TCK" \
    -v own0="$own0" -v own1="$own1" -v tree="$tree_cpu" -v x0="$x0" -v x1="$x1" \
    -v t0="$t0" -v t1="$t1" -v hwm="${hwm:-0}" -v rss="$tree_rss" -v st="$status" \
    -v ns0="$ns0" -v ns1="$ns1" -v xns0="$xns0" -v xns1="$xns1" 'BEGIN {
      minutes = (t1 - t0) / 60
      printf "%s %s %d %.2f %.4f %.4f %.4f %d %d %.5f %.5f %s\n", prog, rep, first, own0 / tck,
        (own1 - own0) / tck / minutes, tree / tck / minutes, (x1 - x0) / tck / minutes,
        hwm, rss, (ns1 - ns0) / 1e9 / minutes, (xns1 - xns0) / 1e9 / minutes, st
    }' >>"$work/runs.txt"
  log "run $prog/$rep: $(tail -n 1 "$work/runs.txt")"
  sleep 1
}

# The GDI objects of a Wine program over one window, apart from the timed runs
# (both counts cost CPU): Wine's trace of every GDI handle the process
# allocates and frees (Wine 8's GetGuiResources is a stub), and for the saver
# its own live count, which it writes each second to BLC_GDI_COUNT_FILE.
# Appends: prog wine_at_settle wine_min wine_max wine_end allocs_after frees_after
# minutes own_first own_min own_max own_end own_samples
gdi_run() {
  local prog=$1 trace="$work/gdi_$1.log" count="$work/$1/gdi_count.txt"
  local line pid mark launched samples="$work/gdi_samples_$1.txt"
  : >"$samples"
  launched=$(date +%s.%N)
  line=$(cd "$work/$prog"; WINEDEBUG=-all,+gdi BLC_GDI_COUNT_FILE="Z:${count//\//\\}" \
    "$bin/frame_probe" saver 30000 -- wine "${@:2}" 2>"$trace") || true
  pid=$(sed -n 's/^pid=\([0-9]*\).*/\1/p' <<<"$line")
  [[ -n $pid ]] || return 0
  BLC_STARTED_PIDS+=("$pid")
  sleep 1  # settle: the first paints are done
  mark=$(wc -l <"$trace")
  while awk -v s="$launched" -v w="$window" -v n="$(date +%s.%N)" 'BEGIN {exit !(n < s + w)}'; do
    blc_alive "$pid" || break
    [[ -s $count ]] && head -n 1 "$count" >>"$samples"
    sleep 1
  done
  blc_stop "$pid"
  local own
  own=$(awk 'NR == 1 {first = lo = hi = $1} {if ($1 < lo) lo = $1; if ($1 > hi) hi = $1; last = $1}
    END {if (NR) print first, lo, hi, last, NR; else print "- - - - 0"}' "$samples")
  awk -v prog="$prog" -v mark="$mark" -v own="$own" \
    -v minutes="$(awk -v w="$window" 'BEGIN {print (w - 1) / 60}')" '
    /:(alloc|free)_gdi_handle / {
      split($NF, c, "/"); live = c[1] + 0
      if (NR <= mark) { atFrame = live; next }
      if (!seen++) { lo = hi = atFrame }
      if (live < lo) lo = live; if (live > hi) hi = live
      if ($0 ~ /allocated/) allocs++; else frees++
    }
    END {
      if (!seen) lo = hi = atFrame
      printf "%s %d %d %d %d %d %d %.2f %s\n", prog, atFrame, lo, hi, (seen ? live : atFrame),
        allocs, frees, minutes, own
    }' "$trace" >>"$work/gdi.txt"
  log "gdi $prog: $(tail -n 1 "$work/gdi.txt")"
  sleep 1
}

: >"$work/runs.txt"
: >"$work/gdi.txt"
progs=(a b c)
[[ -f $scr ]] || progs=(b c)
log "runs: window ${window} s, ${repeats} repeats, on $DISPLAY"
for ((rep = 1; rep <= repeats; rep++)); do
  # Rotate the order so no program always runs first or last.
  for ((i = 0; i < ${#progs[@]}; i++)); do
    run_one "${progs[(i + rep - 1) % ${#progs[@]}]}" "$rep"
  done
done
[[ -f $scr ]] && gdi_run a "$work/a/BinaryLedClock.scr" /s
gdi_run b "$work/b/floor.exe"
wine_version=$(wine --version 2>/dev/null || echo unknown)
blc_cleanup

# --- report ---------------------------------------------------------------------
log "writing $results"
mkdir -p "$results"
scr_bytes=$([[ -f $scr ]] && stat -c %s "$scr" || echo "")
stripped_bytes=""
# What the size would be without symbols and debug sections.
if [[ -f $scr ]] && x86_64-w64-mingw32-strip -o "$work/stripped.scr" "$scr" 2>/dev/null; then
  stripped_bytes=$(stat -c %s "$work/stripped.scr")
fi
"$root/bench/report.sh" "$work" "$results" "$window" "$repeats" "$scr_bytes" "$wine_version" \
  "$stripped_bytes"
if ((profile)) && [[ -f $scr ]]; then
  log "profile"
  "$root/bench/profile.sh" "$scr" "$floor" "$bin/frame_probe" "$results" \
    "$((window < 60 ? window : 60))" "$([[ -x $floor_imports ]] && echo "$floor_imports")"
fi
log "native: the Linux hack"
"$root/bench/native.sh" "$out" "$results" "$window" "$repeats"
log "idle: the watcher"
"$root/bench/idle.sh" "$out" "$results" "$window" "$repeats"
log "done: $results/RESULTS.md, $results/NATIVE.md, $results/IDLE.md"
((desk)) && desk_part
exit 0
