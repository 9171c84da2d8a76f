#!/usr/bin/env bash
# The Linux hack's whole-process figures, natively on Xvfb (no Wine), side by
# side in one run and each for the same wall-clock window: (d) the hack on the
# root window as the daemon runs it, (e) the Xlib floor bench/floor_x11/, (f)
# xclock -digital -update 1, (g) the hack on its own (--saver: its own
# full-screen window, keys, pointer and focus watched), measured against (d).
# Writes NATIVE.md and raw/native_runs.txt.
# Not a test: goals are reported, never asserted.
# Usage: bench/native.sh BUILD_DIR RESULTS WINDOW_SECONDS REPEATS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1 results=$2 window=$3 repeats=$4
hack=$out/linux/binaryledclock
floor=$out/native/bench/floor_x11
probe=$out/native/bench/frame_probe
for need in "$hack" "$floor" "$probe"; do
  [[ -x $need ]] || { echo "bench: missing $need (build first)" >&2; exit 1; }
done

# shellcheck source=wine/session.sh
source "$here/wine/session.sh"
work=$(mktemp -d /tmp/blc-bench-native.XXXXXX)
trap 'blc_cleanup; rm -rf "$work"' EXIT
log() { printf '[bench %s] %s\n' "$(date +%T)" "$*" >&2; }

blc_start_xvfb
# A folder of its own: no hour.wav beside the hack.
mkdir -p "$work/d"
cp "$hack" "$work/d/"

# Appends: prog rep first_ms cpu_min x_cpu_min hwm_kb status
run_one() {
  local prog=$1 rep=$2 look=saver cmd=()
  case $prog in
    d) cmd=("$work/d/binaryledclock" --root) ;;
    e) cmd=("$floor") ;;
    f) look=clock cmd=(xclock -digital -update 1) ;;
    g) cmd=("$work/d/binaryledclock" --saver) ;;
  esac
  local launched line pid first status=ok
  launched=$(date +%s.%N)
  line=$("$probe" "$look" 30000 -- "${cmd[@]}") || status=no-frame
  pid=$(sed -n 's/^pid=\([0-9]*\).*/\1/p' <<<"$line")
  first=$(sed -n 's/.*first_frame_ms=\(-*[0-9]*\).*/\1/p' <<<"$line")
  [[ -n $pid ]] || { log "run $prog/$rep: no pid ($line)"; return 0; }
  BLC_STARTED_PIDS+=("$pid")
  local t0 ns0 xns0 t1 ns1 xns1 hwm
  t0=$(date +%s.%N)
  ns0=$(blc_cpu_ns "$pid")
  xns0=$(blc_cpu_ns "$BLC_XVFB_PID")
  while awk -v s="$launched" -v w="$window" -v n="$(date +%s.%N)" 'BEGIN {exit !(n < s + w)}'; do
    blc_alive "$pid" || { status=ended-early; break; }
    sleep 0.5
  done
  t1=$(date +%s.%N)
  ns1=$(blc_cpu_ns "$pid")
  xns1=$(blc_cpu_ns "$BLC_XVFB_PID")
  hwm=$(blc_status_kb "$pid" VmHWM)
  blc_stop "$pid"
  awk -v prog="$prog" -v rep="$rep" -v first="${first:--1}" -v t0="$t0" -v t1="$t1" \
    -v ns0="$ns0" -v ns1="$ns1" -v xns0="$xns0" -v xns1="$xns1" -v hwm="${hwm:-0}" \
    -v st="$status" 'BEGIN {
      minutes = (t1 - t0) / 60
      printf "%s %s %d %.5f %.5f %d %s\n", prog, rep, first, (ns1 - ns0) / 1e9 / minutes,
        (xns1 - xns0) / 1e9 / minutes, hwm, st
    }' >>"$work/runs.txt"
  log "native run $prog/$rep: $(tail -n 1 "$work/runs.txt")"
  sleep 1
}

: >"$work/runs.txt"
progs=(d e f g)
log "native runs: window ${window} s, ${repeats} repeats, on $DISPLAY"
for ((rep = 1; rep <= repeats; rep++)); do
  for ((i = 0; i < ${#progs[@]}; i++)); do
    run_one "${progs[(i + rep - 1) % ${#progs[@]}]}" "$rep"
  done
done
blc_cleanup

mkdir -p "$results/raw"
cp "$work/runs.txt" "$results/raw/native_runs.txt"
# Median [min-max] of one column for one program.
stat_of() {
  awk -v p="$1" -v c="$2" '$1 == p && $NF == "ok" {print $c}' "$work/runs.txt" | sort -g |
    awk '{v[NR] = $1} END {
      if (!NR) { print "- - -"; exit }
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      print m, v[1], v[NR]
    }'
}
row() {  # label column scale format
  local d e f
  read -r d dl dh <<<"$(stat_of d "$2")"
  read -r e el eh <<<"$(stat_of e "$2")"
  read -r f fl fh <<<"$(stat_of f "$2")"
  awk -v l="$1" -v s="$3" -v fmt="$4" -v d="$d" -v dl="$dl" -v dh="$dh" -v e="$e" -v el="$el" \
    -v eh="$eh" -v f="$f" -v fl="$fl" -v fh="$fh" 'function cell(m, lo, hi) {
      if (m == "-") return "—"
      return sprintf(fmt " [" fmt "–" fmt "]", m * s, lo * s, hi * s)
    }
    function ratio(a, b) { return (a == "-" || b == "-" || b == 0) ? "—" : sprintf("%.2f", a / b) }
    BEGIN {
      printf "| %s | %s | %s | %s | %s | %s |\n", l, cell(d, dl, dh), cell(e, el, eh),
        cell(f, fl, fh), ratio(d, e), ratio(d, f)
    }'
}
goal() {  # label column
  local d f
  read -r d _ _ <<<"$(stat_of d "$2")"
  read -r f _ _ <<<"$(stat_of f "$2")"
  awk -v l="$1" -v d="$d" -v f="$f" 'BEGIN {
    if (d == "-" || f == "-") { printf "- %s: not measured\n", l; exit }
    printf "- %s: %s (hack %g, xclock %g)\n", l, (d <= f ? "met" : "missed"), d, f
  }'
}
# The standalone run against the hosted one, repeat by repeat (each pair ran
# in the same repeat of the same run): median [min-max] of g / d.
paired() {  # column
  awk -v c="$1" '$NF == "ok" && ($1 == "d" || $1 == "g") {v[$1, $2] = $c; reps[$2]}
    END {for (r in reps) if ((("d", r) in v) && (("g", r) in v) && v["d", r] > 0)
      print v["g", r] / v["d", r]}' "$work/runs.txt" | sort -g |
    awk '{v[NR] = $1} END {
      if (!NR) { print "- - -"; exit }
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      print m, v[1], v[NR]
    }'
}
standalone_row() {  # label column scale format goal
  local d g r
  read -r d dl dh <<<"$(stat_of d "$2")"
  read -r g gl gh <<<"$(stat_of g "$2")"
  read -r r rl rh <<<"$(paired "$2")"
  awk -v l="$1" -v s="$3" -v fmt="$4" -v goal="$5" -v d="$d" -v dl="$dl" -v dh="$dh" \
    -v g="$g" -v gl="$gl" -v gh="$gh" -v r="$r" -v rl="$rl" -v rh="$rh" '
    function cell(m, lo, hi) {
      if (m == "-") return "—"
      return sprintf(fmt " [" fmt "–" fmt "]", m * s, lo * s, hi * s)
    }
    BEGIN {
      ratio = r == "-" ? "—" : sprintf("%.2f [%.2f–%.2f]", r, rl, rh)
      verdict = r == "-" ? "not measured" : (r <= goal + 0 ? "met" : "missed")
      printf "| %s | %s | %s | %s | %s |\n", l, cell(d, dl, dh), cell(g, gl, gh), ratio,
        goal == "" ? "—" : "<= " goal " " verdict
    }'
}
{
  echo "# The Linux hack, natively on Xvfb"
  echo
  echo "- Date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "- Machine: $(uname -m), $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), $(nproc) CPUs"
  echo "- Xvfb 1280x720x24; window ${window} s per run, ${repeats} repeat(s)"
  echo "- Command: \`scripts/bench.sh\` (raw figures in \`raw/native_runs.txt\`)"
  echo
  echo "(d) \`binaryledclock --root\`, as the daemon runs it, (e) the floor"
  echo "(\`bench/floor_x11/\`: black root, one lamp copied when the second changes, 500 ms"
  echo "wake-ups), (f) \`xclock -digital -update 1\`. Median [min–max] over the repeats."
  echo "CPU is the scheduler's time of the process's threads from the first frame to the"
  echo "end of the window; the X server's CPU over the same time is shown apart. Peak"
  echo "memory is VmHWM. Launch to first frame is timed by \`bench/tools/frame_probe\`."
  echo
  echo "| figure | hack | floor | xclock | hack / floor | hack / xclock |"
  echo "|---|---:|---:|---:|---:|---:|"
  row "CPU s per minute, own process" 4 1 "%.4f"
  row "CPU s per minute, X server" 5 1 "%.4f"
  row "peak resident memory, MiB" 6 0.0009765625 "%.1f"
  row "launch to first frame, ms" 3 1 "%.0f"
  echo
  echo "Goals:"
  goal "CPU per minute at most xclock's" 4
  goal "peak memory at most xclock's" 6
  echo
  echo "## On its own against hosted"
  echo
  echo "(g) \`binaryledclock --saver\` against (d) \`binaryledclock --root\`: the same program"
  echo "and the same display, in the same repeats of this run, with no window manager and no"
  echo "input. The ratio is taken repeat by repeat (g / d within one repeat): median [min–max]."
  echo
  echo "| figure | hosted (--root) | on its own (--saver) | on its own / hosted | goal |"
  echo "|---|---:|---:|---:|---|"
  standalone_row "CPU s per minute, own process" 4 1 "%.4f" 1.10
  standalone_row "CPU s per minute, X server" 5 1 "%.4f" ""
  standalone_row "peak resident memory, MiB" 6 0.0009765625 "%.1f" 1.05
  standalone_row "launch to first frame, ms" 3 1 "%.0f" ""
  echo
  echo "The hack is $(stat -c %s "$hack") bytes."
} >"$results/NATIVE.md"
log "wrote $results/NATIVE.md"
