#!/usr/bin/env bash
# The Linux hack's whole-process figures, natively on Xvfb (no Wine), in one
# run, each program at once with the one it is set against, on an Xvfb of its
# own, over the same wall-clock window: (d) the hack on the
# root window as the daemon runs it, (e) its Xlib floor bench/floor_x11/ (the
# hack's duties and no more), (f) xclock -digital -update 1 for scale, (g) the
# hack on its own (--saver: its own full-screen window, keys, pointer and focus
# watched) and (h) its floor, bench/floor_x11/ --watchdog (the same with the
# watchdog's ten wakes a second). Ratios are taken within each repeat.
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

# Two displays: the two programs of a pair run at once, each on its own, so
# that the machine's load is the same for both sides of a ratio.
blc_start_xvfb
displays=("$DISPLAY")
xvfbs=("$BLC_XVFB_PID")
BLC_STARTED_PIDS+=("$BLC_XVFB_PID")  # blc_cleanup ends the last one started
blc_start_xvfb
displays+=("$DISPLAY")
xvfbs+=("$BLC_XVFB_PID")
# A folder of its own: no hour.wav beside the hack, nor beside its floor,
# which looks it up in the same place.
mkdir -p "$work/d"
cp "$hack" "$floor" "$work/d/"

# Runs the programs at once, the first on the first display and so on, over
# one wall-clock window from their launch. Appends for each:
# prog rep first_ms cpu_min x_cpu_min hwm_kb status
run_together() {  # rep prog...
  local rep=$1 i line look launched t0 t1 cmd=()
  shift
  local -a progs=("$@") pids=() firsts=() states=() ns0=() xns0=()
  launched=$(date +%s.%N)
  for i in "${!progs[@]}"; do
    look=saver
    case ${progs[i]} in
      d) cmd=("$work/d/binaryledclock" --root) ;;
      e) cmd=("$work/d/floor_x11") ;;
      f) look=clock cmd=(xclock -digital -update 1) ;;
      g) cmd=("$work/d/binaryledclock" --saver) ;;
      h) cmd=("$work/d/floor_x11" --watchdog) ;;
    esac
    states[i]=ok
    line=$(DISPLAY=${displays[i]} "$probe" "$look" 30000 -- "${cmd[@]}") || states[i]=no-frame
    pids[i]=$(sed -n 's/^pid=\([0-9]*\).*/\1/p' <<<"$line")
    firsts[i]=$(sed -n 's/.*first_frame_ms=\(-*[0-9]*\).*/\1/p' <<<"$line")
    if [[ -z ${pids[i]} ]]; then
      log "run ${progs[i]}/$rep: no pid ($line)"
      states[i]=no-pid
      continue
    fi
    BLC_STARTED_PIDS+=("${pids[i]}")
  done
  t0=$(date +%s.%N)
  for i in "${!progs[@]}"; do
    [[ ${states[i]} == no-pid ]] && continue
    ns0[i]=$(blc_cpu_ns "${pids[i]}")
    xns0[i]=$(blc_cpu_ns "${xvfbs[i]}")
  done
  while awk -v s="$launched" -v w="$window" -v n="$(date +%s.%N)" 'BEGIN {exit !(n < s + w)}'; do
    for i in "${!progs[@]}"; do
      [[ ${states[i]} == ok ]] && ! blc_alive "${pids[i]}" && states[i]=ended-early
    done
    sleep 0.5
  done
  t1=$(date +%s.%N)
  for i in "${!progs[@]}"; do
    [[ ${states[i]} == no-pid ]] && continue
    local ns1 xns1 hwm
    ns1=$(blc_cpu_ns "${pids[i]}")
    xns1=$(blc_cpu_ns "${xvfbs[i]}")
    hwm=$(blc_status_kb "${pids[i]}" VmHWM)
    awk -v prog="${progs[i]}" -v rep="$rep" -v first="${firsts[i]:--1}" -v t0="$t0" -v t1="$t1" \
      -v ns0="${ns0[i]}" -v ns1="$ns1" -v xns0="${xns0[i]}" -v xns1="$xns1" -v hwm="${hwm:-0}" \
      -v st="${states[i]}" 'BEGIN {
        minutes = (t1 - t0) / 60
        printf "%s %s %d %.5f %.5f %d %s\n", prog, rep, first, (ns1 - ns0) / 1e9 / minutes,
          (xns1 - xns0) / 1e9 / minutes, hwm, st
      }' >>"$work/runs.txt"
    log "native run ${progs[i]}/$rep: $(tail -n 1 "$work/runs.txt")"
  done
  for i in "${!progs[@]}"; do
    [[ ${states[i]} == no-pid ]] || blc_stop "${pids[i]}"
  done
  sleep 1
}

: >"$work/runs.txt"
# Each program at once with the one it is set against; the pairs rotate from
# repeat to repeat, and swap displays.
pairs=("d e" "g h" "f")
log "native runs: window ${window} s, ${repeats} repeats, on ${displays[*]}"
for ((rep = 1; rep <= repeats; rep++)); do
  for ((i = 0; i < ${#pairs[@]}; i++)); do
    read -ra pair <<<"${pairs[(i + rep - 1) % ${#pairs[@]}]}"
    ((rep % 2)) || ((${#pair[@]} < 2)) || pair=("${pair[1]}" "${pair[0]}")
    run_together "$rep" "${pair[@]}"
  done
done
blc_cleanup

mkdir -p "$results/raw"
cp "$work/runs.txt" "$results/raw/native_runs.txt"
# Median [min-max] of a list of numbers, one a line; "- - -" for none.
median_range() {
  sort -g | awk '{v[NR] = $1} END {
    if (!NR) { print "- - -"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    print m, v[1], v[NR]
  }'
}
# One column for one program, over the repeats.
stat_of() {  # program column
  awk -v p="$1" -v c="$2" '$1 == p && $NF == "ok" {print $c}' "$work/runs.txt" | median_range
}
# a / b taken within each repeat (both ran in it), over the repeats.
paired() {  # a b column
  awk -v a="$1" -v b="$2" -v c="$3" '$NF == "ok" && ($1 == a || $1 == b) {v[$1, $2] = $c; reps[$2]}
    END {for (r in reps) if (((a, r) in v) && ((b, r) in v) && v[b, r] > 0)
      print v[a, r] / v[b, r]}' "$work/runs.txt" | median_range
}
cell() {  # program column scale format
  read -r m lo hi <<<"$(stat_of "$1" "$2")"
  awk -v m="$m" -v lo="$lo" -v hi="$hi" -v s="$3" -v fmt="$4" 'BEGIN {
    if (m == "-") print "—"; else printf fmt " [" fmt "–" fmt "]\n", m * s, lo * s, hi * s }'
}
ratio() {  # a b column
  read -r m lo hi <<<"$(paired "$1" "$2" "$3")"
  awk -v m="$m" -v lo="$lo" -v hi="$hi" 'BEGIN {
    if (m == "-") print "—"; else printf "%.2f [%.2f–%.2f]\n", m, lo, hi }'
}
goal() {  # label a b column limit
  read -r m lo hi <<<"$(paired "$2" "$3" "$4")"
  awk -v l="$1" -v m="$m" -v lo="$lo" -v hi="$hi" -v g="$5" 'BEGIN {
    if (m == "-") { printf "- %s: not measured\n", l; exit }
    printf "- %s: %s (%.2f [%.2f–%.2f])\n", l, (m <= g + 0 ? "met" : "missed"), m, lo, hi
  }'
}
row() {  # label column scale format
  printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$1" "$(cell d "$2" "$3" "$4")" \
    "$(cell e "$2" "$3" "$4")" "$(cell f "$2" "$3" "$4")" "$(ratio d e "$2")" "$(ratio d f "$2")" \
    "$(ratio f e "$2")"
}
saver_row() {  # label column scale format
  printf '| %s | %s | %s | %s | %s |\n' "$1" "$(cell g "$2" "$3" "$4")" "$(cell h "$2" "$3" "$4")" \
    "$(ratio g h "$2")" "$(ratio g d "$2")"
}
{
  echo "# The Linux hack, natively on Xvfb"
  echo
  echo "- Date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "- Machine: $(uname -m), $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), $(nproc) CPUs"
  echo "- System: $(. /etc/os-release && echo "${PRETTY_NAME:-$ID}"), Xvfb $(dpkg-query -W -f='${Version}' xvfb 2>/dev/null || echo unknown)"
  echo "- Xvfb 1280x720x24; window ${window} s per run, ${repeats} repeat(s)"
  echo "- Command: \`scripts/bench.sh --native-only\` (raw figures in \`raw/native_runs.txt\`)"
  echo
  echo "(d) \`binaryledclock --root\`, as the daemon runs it; (e) its floor, \`bench/floor_x11/\`:"
  echo "the hack's duties and no more (wakes on the wall clock's half seconds, looks up"
  echo "\`hour.wav\` beside itself at each wake, draws all 17 lamps at each new second);"
  echo "(f) \`xclock -digital -update 1\`, for scale. Each figure: median [min–max] over the"
  echo "repeats; each ratio is taken within each repeat, whose two programs ran at once"
  echo "(each on an Xvfb of its own), then its median [min–max]."
  echo "CPU is the scheduler's time of the process's threads from the first frame to the"
  echo "end of the window; the X server's CPU over the same time is shown apart. Peak"
  echo "memory is VmHWM. Launch to first frame is timed by \`bench/tools/frame_probe\`."
  echo
  echo "| figure | hack | floor | xclock | hack / floor | hack / xclock | xclock / floor |"
  echo "|---|---:|---:|---:|---:|---:|---:|"
  row "CPU s per minute, own process" 4 1 "%.4f"
  row "CPU s per minute, X server" 5 1 "%.4f"
  row "peak resident memory, MiB" 6 0.0009765625 "%.1f"
  row "launch to first frame, ms" 3 1 "%.0f"
  echo
  echo "Goals:"
  goal "hack's own CPU at most 1.10 times its floor's" d e 4 1.10
  echo
  echo "## On its own"
  echo
  echo "(g) \`binaryledclock --saver\` on the same display in the same repeats, with no window"
  echo "manager and no input, against (h) its floor, \`bench/floor_x11/ --watchdog\` (the floor"
  echo "above with the watchdog's ten wakes a second), and against (d) the hack hosted."
  echo
  echo "| figure | on its own (--saver) | its floor (--watchdog) | saver / floor | saver / hosted |"
  echo "|---|---:|---:|---:|---:|"
  saver_row "CPU s per minute, own process" 4 1 "%.4f"
  saver_row "CPU s per minute, X server" 5 1 "%.4f"
  saver_row "peak resident memory, MiB" 6 0.0009765625 "%.1f"
  saver_row "launch to first frame, ms" 3 1 "%.0f"
  echo
  echo "Goals:"
  goal "the saver's own CPU at most 1.10 times its floor's" g h 4 1.10
  goal "the saver's peak memory at most 1.05 times the hosted run's" g d 6 1.05
  echo
  echo "The hack is $(stat -c %s "$hack") bytes."
} >"$results/NATIVE.md"
log "wrote $results/NATIVE.md"
