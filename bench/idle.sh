#!/usr/bin/env bash
# The idle watcher's figures (binaryledclock --idle) on the X11 source, natively
# on Xvfb. In each repeat, one window with (w) and (x) side by side, then one
# with (u) alone (two watchers at once would share their pages, halving PSS):
#   (w) --idle 3600, which waits the whole window (nothing to do but wait);
#   (x) xautolock -time 60, the peer: a C program on libX11 and libXss that
#       polls the same idle time (Debian 12 only);
#   (u) --idle 14 while a client moves the pointer by one pixel every 4 s (a
#       user at work): the rule reads the idle time when it could first be
#       reached, so 14 s after the start and then 12 s after each reading
#       (the input 2 s before it), where a 1 s poll would read it 60 times a
#       minute. A reading is two wake-ups: the timeout and the server's reply.
# CPU and wake-ups count from 2 s after the start to the end of the window
# (scheduler time; voluntary and involuntary context switches of every
# thread). Memory is taken at the end: VmHWM, and from smaps_rollup Rss, Pss
# and private (clean + dirty); the mappings of (w) are listed one by one.
# Then (t) the poll timeouts of (u) under strace, for one window, and (l) the
# end of the idle time to the saver's first frame (bench/tools/idle_probe):
# idle time 2 s, 10 starts per repeat, each ended by a key.
# Then the same on GNOME, KWin and sway (bench/tools/desk_idle_bench, on the
# e2e suites' gnome-shell, kwin_wayland and sway desks; root only), where input goes through the
# compositor and the first frame is read from the saver's window inside the
# desk (bench/tools/frame_watch).
# Writes IDLE.md and raw/idle_*.txt. Not a test: goals are reported, never asserted.
# Usage: bench/idle.sh BUILD_DIR RESULTS WINDOW_SECONDS REPEATS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1 results=$2 window=$3 repeats=$4
hack_dir=$out/linux
idle_probe=$out/native/bench/idle_probe
for need in "$hack_dir/binaryledclock" "$idle_probe"; do
  [[ -x $need ]] || { echo "bench: missing $need (build first)" >&2; exit 1; }
done

# shellcheck source=wine/session.sh
source "$here/wine/session.sh"
work=$(mktemp -d /tmp/blc-bench-idle.XXXXXX)
mover=""
trap '[[ -n $mover ]] && kill "$mover" 2>/dev/null; blc_cleanup; rm -rf "$work"' EXIT
log() { printf '[bench %s] %s\n' "$(date +%T)" "$*" >&2; }

blc_start_xvfb
# A folder of its own: no hour.wav beside the saver it starts.
mkdir -p "$work/bin"
cp -a "$hack_dir/." "$work/bin/"
watcher=$work/bin/binaryledclock
have_xautolock=0
command -v xautolock >/dev/null && have_xautolock=1

# Voluntary + involuntary context switches of every thread: each is one
# wake-up (or one preemption) of the process.
switches() {
  { cat /proc/"$1"/task/*/status 2>/dev/null || true; } |
    awk '/^(non)?voluntary_ctxt_switches:/ {n += $2} END {print n + 0}'
}
rollup_kb() { awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }

start() {  # name command...: in a process group of its own, output in the folder
  local name=$1
  shift
  setsid "$@" >"$work/$name.log" 2>&1 &
  echo $!
}

# Appends: prog rep cpu_min wakeups_min hwm_kb rss_kb pss_kb private_kb dirty_kb status
measure() {
  local -A pid=() ns0=() sw0=()
  local rep=$1 p t0 t1 progs=()
  shift
  xdotool mousemove_relative 1 0 2>/dev/null || true  # the last input: idle counts from here
  for p in "$@"; do
    case $p in
      w) pid[w]=$(start "w$rep" "$watcher" --idle 3600) ;;
      u) pid[u]=$(start "u$rep" "$watcher" --idle 14) ;;
      x) ((have_xautolock)) || continue; pid[x]=$(start "x$rep" xautolock -time 60 -locker true) ;;
    esac
    progs+=("$p")
    BLC_STARTED_PIDS+=("${pid[$p]}")
  done
  if [[ $* == *u* ]]; then
    (while sleep 4; do xdotool mousemove_relative -- 1 0 2>/dev/null || true; done) &
    mover=$!
  fi
  sleep 2  # start-up is not waiting
  t0=$(date +%s.%N)
  for p in "${progs[@]}"; do
    ns0[$p]=$(blc_cpu_ns "${pid[$p]}")
    sw0[$p]=$(switches "${pid[$p]}")
  done
  sleep "$((window - 2))"
  t1=$(date +%s.%N)
  for p in "${progs[@]}"; do
    local status=ok
    blc_alive "${pid[$p]}" || status=ended-early
    [[ $p != x ]] && pgrep -g "${pid[$p]}" -f -- "--saver" >/dev/null && status=saver-started
    awk -v prog="$p" -v rep="$rep" -v t0="$t0" -v t1="$t1" -v ns0="${ns0[$p]}" \
      -v ns1="$(blc_cpu_ns "${pid[$p]}")" -v sw0="${sw0[$p]}" -v sw1="$(switches "${pid[$p]}")" \
      -v hwm="$(blc_status_kb "${pid[$p]}" VmHWM)" -v rss="$(rollup_kb "${pid[$p]}" Rss)" \
      -v pss="$(rollup_kb "${pid[$p]}" Pss)" \
      -v priv="$(($(rollup_kb "${pid[$p]}" Private_Clean) + $(rollup_kb "${pid[$p]}" Private_Dirty)))" \
      -v dirty="$(rollup_kb "${pid[$p]}" Private_Dirty)" -v st="$status" 'BEGIN {
        minutes = (t1 - t0) / 60
        printf "%s %s %.6f %.2f %d %d %d %d %d %s\n", prog, rep, (ns1 - ns0) / 1e9 / minutes,
          (sw1 - sw0) / minutes, hwm, rss, pss, priv, dirty, st
      }' >>"$work/runs.txt"
    log "idle run $p/$rep: $(tail -n 1 "$work/runs.txt")"
  done
  # The mappings of the watcher that waits, by file.
  [[ -n ${pid[w]:-} ]] && awk '/^[0-9a-f]+-[0-9a-f]+ / {name = NF >= 6 ? $6 : "[anonymous]"; sub(/.*\//, "", name)}
    $1 == "Rss:" {r[name] += $2} $1 == "Pss:" {s[name] += $2}
    $1 == "Private_Clean:" || $1 == "Private_Dirty:" {v[name] += $2}
    END {for (n in r) if (r[n]) printf "%s %d %d %d\n", n, r[n], s[n], v[n]}' \
    "/proc/${pid[w]}/smaps" | sort -k2,2nr >"$work/maps.txt"
  if [[ -n $mover ]]; then
    kill "$mover" 2>/dev/null || true
    wait "$mover" 2>/dev/null || true
    mover=""
  fi
  for p in "${progs[@]}"; do blc_stop "${pid[$p]}"; done
  sleep 1
}

: >"$work/runs.txt"
log "idle runs: window ${window} s, ${repeats} repeats, on $DISPLAY"
for ((rep = 1; rep <= repeats; rep++)); do
  measure "$rep" w x
  measure "$rep" u
done

# (t) What the watcher asks the kernel while input comes every 4 s.
# Long enough for three readings.
strace_window=$((window < 40 ? window : 40))
: >"$work/polls.txt"
if command -v strace >/dev/null; then
  log "idle: poll timeouts under strace, ${strace_window} s"
  xdotool mousemove_relative 1 0 2>/dev/null || true
  tpid=$(start strace strace -qq -tt -e trace=poll -o "$work/strace.txt" "$watcher" --idle 14)
  BLC_STARTED_PIDS+=("$tpid")
  (while sleep 4; do xdotool mousemove_relative -- 1 0 2>/dev/null || true; done) &
  mover=$!
  sleep "$strace_window"
  kill "$mover" 2>/dev/null || true
  wait "$mover" 2>/dev/null || true
  mover=""
  blc_stop "$tpid"
  # The watcher's own polls (Xlib's waits for a reply have no timeout, -1):
  # seconds since the first, the timeout in ms, and Xlib's waits since the last.
  awk 'match($0, /^[0-9:.]+ poll\(.*, (-?[0-9]+)\) /) {
      split($1, t, ":"); now = t[1] * 3600 + t[2] * 60 + t[3]
      n = split(substr($0, 1, RLENGTH - 2), f, ", "); timeout = f[n]
      if (timeout == -1) { waits++; next }
      if (first == "") first = now
      printf "%.3f %d %d\n", now - first, timeout, waits; waits = 0
    }' "$work/strace.txt" >"$work/polls.txt"
fi

# (l) From the end of the idle time to the first frame.
log "idle: end of the idle time to the first frame, ${repeats} x 10 starts"
: >"$work/late.txt"
for ((rep = 1; rep <= repeats; rep++)); do
  "$idle_probe" 2 10 -- "$watcher" --idle 2 | sed -n 's/^late_ms=//p' >>"$work/late.txt" ||
    log "idle: the probe failed in repeat $rep"
done
blc_cleanup

# The compositors' sources, on the e2e suites' desks (root only: namespaces).
desk_bench=$out/native/bench/desk_idle_bench
frame_watch=$out/native/bench/frame_watch
for desk in gnome kwin sway; do
  : >"$work/late_$desk.txt"
  : >"$work/why_$desk.txt"
  if [[ ! -x $desk_bench || ! -x $frame_watch ]]; then
    echo "desk_idle_bench was not built (the e2e suites' desks)" >"$work/why_$desk.txt"
    continue
  fi
  if [[ $(id -u) != 0 ]]; then
    echo "the desk needs root" >"$work/why_$desk.txt"
    continue
  fi
  log "idle: the watcher on $desk, window ${window} s, ${repeats} repeats, 10 starts"
  "$desk_bench" "$desk" "$watcher" "$frame_watch" "$window" "$repeats" 10 \
    >"$work/desk_$desk.txt" 2>"$work/desk_$desk.err" || true
  grep -v '^late_ms=' "$work/desk_$desk.txt" >>"$work/runs.txt" || true
  sed -n 's/^late_ms=//p' "$work/desk_$desk.txt" >"$work/late_$desk.txt"
  grep -m 1 -o 'binaryledclock: .*\|no .* desk here: .*' "$work/desk_$desk.err" >"$work/why_$desk.txt" ||
    true
  log "idle: $desk: $(wc -l <"$work/late_$desk.txt") starts timed $(cat "$work/why_$desk.txt")"
done

mkdir -p "$results/raw"
cp "$work/runs.txt" "$results/raw/idle_runs.txt"
cp "$work/maps.txt" "$results/raw/idle_maps.txt"
cp "$work/polls.txt" "$results/raw/idle_polls.txt"
cp "$work/late.txt" "$results/raw/idle_late.txt"
for desk in gnome kwin sway; do
  cp "$work/late_$desk.txt" "$results/raw/idle_late_$desk.txt"
  cp "$work/why_$desk.txt" "$results/raw/idle_why_$desk.txt"
done
{
  echo "date $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "machine $(uname -m), $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), $(nproc) CPUs"
  echo "release $(. /etc/os-release && echo "$PRETTY_NAME")"
  echo "window $window"
  echo "repeats $repeats"
  echo "strace_window $strace_window"
} >"$results/raw/idle_meta.txt"
"$here/idle_report.sh" "$results" >"$results/IDLE.md"
log "wrote $results/IDLE.md"
