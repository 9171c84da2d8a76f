# Sourced by scripts/bench.sh and scripts/soak-wine.sh: one virtual display
# and one booted Wine prefix of our own, process figures from /proc, and a
# clean-up that ends only what was started here.

# shellcheck source=../../scripts/wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine.sh"
blc_wine_path || true  # the parts without Wine run without it

BLC_XVFB_PID=""
BLC_PREFIX=""
BLC_STARTED_PIDS=()
CLK_TCK=$(getconf CLK_TCK)

# First free display from :60 to :69 (BLC_BENCH_DISPLAY_FIRST moves the ten).
blc_pick_display() {
  local n first=${BLC_BENCH_DISPLAY_FIRST:-60}
  for ((n = first; n < first + 10; n++)); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
      echo ":$n"
      return 0
    fi
  done
  echo "no free display among :$first-:$((first + 9))" >&2
  return 1
}

blc_start_xvfb() {
  DISPLAY=$(blc_pick_display)
  export DISPLAY
  Xvfb "$DISPLAY" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
  BLC_XVFB_PID=$!
  local i
  for i in $(seq 100); do
    [[ -e /tmp/.X11-unix/X${DISPLAY#:} ]] && return 0
    sleep 0.1
  done
  echo "Xvfb on $DISPLAY did not come up" >&2
  return 1
}

# A fresh 64-bit prefix, booted once, no window manager stalls, and a
# wineserver kept alive so each program starts as on a running desktop.
blc_boot_prefix() {
  blc_need_wine "$(basename "$0")" || return 1
  BLC_PREFIX=$(mktemp -d /tmp/blc-bench-wine.XXXXXX)
  export WINEPREFIX=$BLC_PREFIX WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  wineboot -i >/dev/null 2>&1
  wineserver -w
  wineserver -p  # starts only when none runs, so before anything else
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"Managed"="N"\n\n' \
    >"$BLC_PREFIX/bench.reg"
  wine regedit /S "$BLC_PREFIX/bench.reg" >/dev/null 2>&1
}

blc_cleanup() {
  local pid
  for pid in "${BLC_STARTED_PIDS[@]}"; do
    kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
  done
  if [[ -n $BLC_PREFIX ]]; then
    WINEPREFIX=$BLC_PREFIX wineserver -k 2>/dev/null || true
    WINEPREFIX=$BLC_PREFIX wineserver -w 2>/dev/null || true
    rm -rf "$BLC_PREFIX"
    BLC_PREFIX=""
  fi
  if [[ -n $BLC_XVFB_PID ]]; then
    kill "$BLC_XVFB_PID" 2>/dev/null || true
    wait "$BLC_XVFB_PID" 2>/dev/null || true
    BLC_XVFB_PID=""
  fi
}

blc_alive() { [[ -d /proc/$1 ]] && ! grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }

# utime + stime in clock ticks (dead threads included).
blc_cpu_ticks() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || { echo 0; return; }
  stat=${stat##*) }
  awk '{print $12 + $13}' <<<"$stat"
}

# CPU time in ns of the living threads, from the scheduler (finer than ticks).
blc_cpu_ns() {
  # 0 once the process is gone, rather than a failed pipeline that ends the script.
  { cat /proc/"$1"/task/*/schedstat 2>/dev/null || true; } | awk '{t += $1} END {printf "%.0f\n", t}'
}

# A /proc/<pid>/status field in kB.
blc_status_kb() { awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/status" 2>/dev/null || true; }

# Every Wine process of our prefix: the programs, wineserver and the services.
blc_prefix_pids() {
  local p exe
  for p in /proc/[0-9]*; do
    exe=$(readlink "$p/exe" 2>/dev/null) || continue
    [[ $exe == */wine/* || $exe == */wine64* || $exe == */wineserver* ]] || continue
    grep -qzx "WINEPREFIX=$BLC_PREFIX" "$p/environ" 2>/dev/null && echo "${p#/proc/}"
  done
  return 0
}

blc_sum_cpu_ticks() {
  local total=0 pid
  for pid in "$@"; do total=$((total + $(blc_cpu_ticks "$pid"))); done
  echo "$total"
}

blc_sum_rss_kb() {
  local total=0 pid kb
  for pid in "$@"; do
    kb=$(blc_status_kb "$pid" VmRSS)
    total=$((total + ${kb:-0}))
  done
  echo "$total"
}

# Ends a program started in its own process group and waits until it is gone.
blc_stop() {
  local pid=$1 i
  kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
  for i in $(seq 50); do
    blc_alive "$pid" || return 0
    sleep 0.1
  done
  kill -9 -- "-$pid" 2>/dev/null || kill -9 "$pid" 2>/dev/null || true
}
