#!/usr/bin/env bash
# Where the saver's CPU goes, beside the floor: the Windows calls each program
# makes per second in steady state (Wine's relay trace, calls returning into
# the program's own image), and the CPU of floor variants that add the
# saver's other per-refresh calls one at a time. Writes PROFILE.md.
# Usage: bench/profile.sh SCR FLOOR_EXE FRAME_PROBE RESULTS_DIR [WINDOW_S (30)]
#        [FLOOR_WITH_SAVER_IMPORTS_EXE]
set -euo pipefail
scr=$1 floor=$2 probe=$3 results=$4 window=${5:-30} floor_imports=${6:-}
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=wine/session.sh
source "$root/bench/wine/session.sh"
work=$(mktemp -d /tmp/blc-profile.XXXXXX)
finish() {
  blc_cleanup
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM

blc_start_xvfb
blc_boot_prefix
cp "$scr" "$floor" "$work/"
scr=$work/$(basename "$scr") floor=$work/$(basename "$floor")
if [[ -n $floor_imports ]]; then
  cp "$floor_imports" "$work/"
  floor_imports=$work/$(basename "$floor_imports")
fi

# Calls per second into Windows DLLs from the program's image (based at
# 0x140000000, the 64-bit default) over 10 s after a settling 3 s.
calls() {
  local name=$1 trace="$work/$1.relay" line pid from to
  shift
  line=$(cd "$work" && WINEDEBUG=-all,+relay "$probe" saver 60000 -- wine "$@" 2>"$trace") || true
  pid=$(sed -n 's/^pid=\([0-9]*\).*/\1/p' <<<"$line")
  [[ -n $pid ]] || return 0
  BLC_STARTED_PIDS+=("$pid")
  sleep 3
  from=$(wc -l <"$trace")
  sleep 10
  to=$(wc -l <"$trace")
  blc_stop "$pid"
  sed -n "$((from + 1)),${to}p" "$trace" | grep -E ':Call [A-Za-z0-9_.]+\(.*ret=0*14000' |
    sed -E 's/.*:Call ([A-Za-z0-9_.]+)\(.*/\1/' | sort | uniq -c |
    awk -v n="$name" '{printf "%s %s %.1f\n", n, $2, $1 / 10}' >>"$work/calls.txt"
  rm -f "$trace"
}

# First frame, CPU to the first frame and peak memory 5 s after it.
startup() {
  local name=$1 line pid first
  shift
  line=$(cd "$work" && "$probe" saver 30000 -- wine "$@") || true
  pid=$(sed -n 's/^pid=\([0-9]*\).*/\1/p' <<<"$line")
  [[ -n $pid ]] || return 0
  BLC_STARTED_PIDS+=("$pid")
  first=$(sed -n 's/.*first_frame_ms=\(-*[0-9]*\).*/\1/p' <<<"$line")
  local ticks
  ticks=$(blc_cpu_ticks "$pid")
  sleep 5
  awk -v n="$name" -v f="$first" -v t="$ticks" -v k="$CLK_TCK" -v h="$(blc_status_kb "$pid" VmHWM)" \
    'BEGIN {printf "%s|%s|%.2f|%s\n", n, f, t / k, h}' >>"$work/startup.txt"
  blc_stop "$pid"
  sleep 1
}

# CPU per minute from the first frame to the end of the window.
cpu() {
  local name=$1 line pid launched t0 t1 s0 s1 n0 n1 p
  local -A tree0=()
  shift
  launched=$(date +%s.%N)
  line=$(cd "$work" && "$probe" saver 30000 -- wine "$@") || true
  pid=$(sed -n 's/^pid=\([0-9]*\).*/\1/p' <<<"$line")
  [[ -n $pid ]] || return 0
  BLC_STARTED_PIDS+=("$pid")
  t0=$(date +%s.%N) s0=$(blc_cpu_ticks "$pid") n0=$(blc_cpu_ns "$pid")
  for p in $(blc_prefix_pids); do tree0[$p]=$(blc_cpu_ticks "$p"); done
  while awk -v s="$launched" -v w="$window" -v n="$(date +%s.%N)" 'BEGIN {exit !(n < s + w)}'; do
    blc_alive "$pid" || break
    sleep 0.5
  done
  local tree=0
  for p in $(blc_prefix_pids); do tree=$((tree + $(blc_cpu_ticks "$p") - ${tree0[$p]:-0})); done
  t1=$(date +%s.%N) s1=$(blc_cpu_ticks "$pid") n1=$(blc_cpu_ns "$pid")
  blc_stop "$pid"
  awk -v n="$name" -v t0="$t0" -v t1="$t1" -v s0="$s0" -v s1="$s1" -v n0="$n0" -v n1="$n1" \
    -v tree="$tree" -v k="$CLK_TCK" 'BEGIN {m = (t1 - t0) / 60
      printf "%s %.4f %.4f %.4f\n", n, (s1 - s0) / k / m, (n1 - n0) / 1e9 / m, tree / k / m}' \
    >>"$work/cpu.txt"
  sleep 1
}

: >"$work/calls.txt"
: >"$work/cpu.txt"
: >"$work/startup.txt"
for round in 1 2 3; do
  startup "saver" "$scr" /s
  startup "floor" "$floor"
  [[ -z $floor_imports ]] || startup "floor with the saver's imports" "$floor_imports"
done
calls saver "$scr" /s
calls floor "$floor"
# Twice round, so a slow moment of the machine shows as a spread.
for round in 1 2; do
  cpu "saver #$round" "$scr" /s
  cpu "floor #$round" "$floor"
  cpu "floor /topmost #$round" "$floor" /topmost
  cpu "floor /findfile #$round" "$floor" /findfile
  cpu "floor /topmost /findfile #$round" "$floor" /topmost /findfile
done
blc_cleanup

mkdir -p "$results/raw"
{
  echo "# Profile: the saver beside the floor"
  echo
  echo "- Date: $(date -u '+%Y-%m-%d %H:%M UTC'); window ${window} s per CPU run, two rounds"
  echo "- Command: \`bench/profile.sh\` (\`scripts/bench.sh --profile\`)"
  echo
  echo "## Windows calls per second from each program (steady state, Wine relay)"
  echo
  echo "| call | saver | floor |"
  echo "|---|---:|---:|"
  awk '{v[$2, $1] = $3; names[$2] = 1}
    END {for (c in names) printf "| %s | %s | %s |\n", c, ((c, "saver") in v ? v[c, "saver"] : "0"),
      ((c, "floor") in v ? v[c, "floor"] : "0")}' "$work/calls.txt" | sort -t'|' -k3,3 -g -r
  echo
  echo "## CPU seconds per minute: the floor with the saver's other per-refresh calls"
  echo
  echo "/topmost: SetWindowPos(HWND_TOPMOST) every 500 ms; /findfile: GetModuleFileNameA and"
  echo "FindFirstFileA of hour.wav every 500 ms. Runs in this order, one after the other, twice."
  echo
  echo "| program | CPU s/min (stat) | CPU s/min (scheduler ns) | Wine tree CPU s/min |"
  echo "|---|---:|---:|---:|"
  awk '{name = $1; for (i = 2; i <= NF - 3; i++) name = name " " $i
    printf "| %s | %s | %s | %s |\n", name, $(NF - 2), $(NF - 1), $NF}' "$work/cpu.txt"
  echo
  echo "## Start-up and peak memory: what the saver's imports weigh"
  echo
  echo "The floor with the saver's imports links sndPlaySoundA (winmm) and ShellExecuteA (shell32)"
  echo "without calling them. Three rounds, interleaved; VmHWM 5 s after the first frame."
  echo
  echo "| program | first frame ms | CPU s to the first frame | VmHWM kB |"
  echo "|---|---:|---:|---:|"
  sort -t'|' -k1,1 -s "$work/startup.txt" | awk -F'|' '{printf "| %s | %s | %s | %s |\n", $1, $2, $3, $4}'
} >"$results/PROFILE.md"
cp "$work/calls.txt" "$results/raw/profile_calls.txt" 2>/dev/null || true
cp "$work/cpu.txt" "$results/raw/profile_cpu.txt" 2>/dev/null || true
cp "$work/startup.txt" "$results/raw/profile_startup.txt" 2>/dev/null || true
