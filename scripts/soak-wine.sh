#!/usr/bin/env bash
# The real soak: runs BinaryLedClock.scr /s under Wine on its own Xvfb for a
# while, samples its resident memory and GDI objects every few seconds and
# says whether they stayed flat. Exits 1 when they did not, 2 when the saver
# did not run to the end.
# Usage: scripts/soak-wine.sh [--minutes N (10)] [--interval S (10)] [--no-build]
# BUILD_DIR picks the build folder (default build/); SOAK_LOG keeps the samples.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${BUILD_DIR:-$root/build}
minutes=10
interval=10
build=1
while (($#)); do
  case $1 in
    --minutes) minutes=$2; shift ;;
    --interval) interval=$2; shift ;;
    --no-build) build=0 ;;
    -h | --help) sed -n '2,8p' "$0"; exit 0 ;;
    *) echo "soak: unknown option $1" >&2; exit 64 ;;
  esac
  shift
done
[[ $minutes =~ ^[0-9]+$ && $minutes -ge 1 ]] || { echo "soak: --minutes needs >= 1" >&2; exit 64; }
[[ $interval =~ ^[0-9]+$ && $interval -ge 1 ]] || { echo "soak: --interval needs >= 1" >&2; exit 64; }
# Resident memory may grow by this much after the first quarter of the run
# (pages touched late, Wine's caches) and still count as flat.
rss_tolerance_kb=${SOAK_RSS_TOLERANCE_KB:-256}

"$root/scripts/deps.sh" bench  # installs what is missing, as root

# shellcheck source=../bench/wine/session.sh
source "$root/bench/wine/session.sh"
work=$(mktemp -d /tmp/blc-soak.XXXXXX)
finish() {
  blc_cleanup
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM

if ((build)); then BUILD_DIR=$out "$root/scripts/build.sh"; fi
scr=$out/win64/BinaryLedClock.scr
probe=$out/native/bench/frame_probe
[[ -f $scr && -x $probe ]] || { echo "soak: build first ($scr, $probe)" >&2; exit 1; }

blc_start_xvfb
blc_boot_prefix
cp "$scr" "$work/"
count=$work/gdi_count.txt
trace=$work/gdi.log
line=$(cd "$work" && WINEDEBUG=-all,+gdi BLC_GDI_COUNT_FILE="Z:${count//\//\\}" \
  "$probe" saver 30000 -- wine "$work/BinaryLedClock.scr" /s 2>"$trace") || true
pid=$(sed -n 's/^pid=\([0-9]*\).*/\1/p' <<<"$line")
[[ -n $pid ]] || { echo "soak: the saver did not start ($line)" >&2; exit 2; }
BLC_STARTED_PIDS+=("$pid")
echo "soak: $DISPLAY, saver pid $pid, $line, $minutes min, a sample every $interval s"

samples=$work/samples.txt
start=$(date +%s)
end=$((start + minutes * 60))
status=ok
printf '%8s %10s %10s %12s %9s %9s %10s\n' "t_s" "VmRSS_kB" "VmHWM_kB" "tree_RSS_kB" "own_GDI" \
  "wine_GDI" "CPU_s" | tee "$work/header.txt"
while :; do
  now=$(date +%s)
  blc_alive "$pid" || { status=ended; break; }
  own=$(head -n 1 "$count" 2>/dev/null || echo -)
  wine_live=$(grep -E ':(alloc|free)_gdi_handle ' "$trace" | tail -n 1 | awk '{split($NF, c, "/"); print c[1]}')
  mapfile -t pids < <(blc_prefix_pids)
  printf '%8d %10s %10s %12s %9s %9s %10s\n' $((now - start)) "$(blc_status_kb "$pid" VmRSS)" \
    "$(blc_status_kb "$pid" VmHWM)" "$(blc_sum_rss_kb "${pids[@]}")" "${own:--}" \
    "${wine_live:--}" "$(awk -v t="$(blc_cpu_ticks "$pid")" -v k="$CLK_TCK" 'BEGIN {printf "%.2f", t / k}')" |
    tee -a "$samples"
  ((now >= end)) && break
  # On a fixed schedule, so sampling time does not stretch the interval.
  next=$((start + ((now - start) / interval + 1) * interval))
  sleep $(( (next < end ? next : end) - $(date +%s) > 0 ? (next < end ? next : end) - $(date +%s) : 0 ))
done
blc_stop "$pid"
[[ -n ${SOAK_LOG:-} ]] && cat "$work/header.txt" "$samples" >"$SOAK_LOG"

# Verdict: memory after the first quarter, GDI counts over the whole run.
verdict=$(awk -v tol="$rss_tolerance_kb" '
  {t[NR] = $1; rss[NR] = $2; own[NR] = $5; gdi[NR] = $6}
  END {
    if (NR < 3) { print "too few samples"; exit 1 }
    q = int(NR / 4) + 1
    lo = hi = rss[q]
    for (i = q; i <= NR; i++) { if (rss[i] < lo) lo = rss[i]; if (rss[i] > hi) hi = rss[i] }
    # Least-squares slope of the resident memory after the first quarter.
    n = NR - q + 1
    for (i = q; i <= NR; i++) { sx += t[i]; sy += rss[i]; sxx += t[i] * t[i]; sxy += t[i] * rss[i] }
    den = n * sxx - sx * sx
    slope = den ? (n * sxy - sx * sy) / den * 3600 : 0
    growth = rss[NR] - rss[q]
    rssFlat = growth <= tol
    ownLo = ownHi = own[1]; gLo = gHi = gdi[1]
    for (i = 1; i <= NR; i++) {
      if (own[i] < ownLo) ownLo = own[i]; if (own[i] > ownHi) ownHi = own[i]
      if (gdi[i] < gLo) gLo = gdi[i]; if (gdi[i] > gHi) gHi = gdi[i]
    }
    ownFlat = own[1] != "-" && ownLo == ownHi
    # Wine makes and frees regions while painting: compare the lowest count
    # of each half, which a leak lifts and a paint in flight does not.
    h = int(NR / 2); firstLow = gdi[1]; lastLow = gdi[NR]
    for (i = 1; i <= h; i++) if (gdi[i] < firstLow) firstLow = gdi[i]
    for (i = h + 1; i <= NR; i++) if (gdi[i] < lastLow) lastLow = gdi[i]
    wineFlat = gdi[1] != "-" && lastLow <= firstLow
    printf "resident memory: %s (from %d kB at %d s to %d kB at %d s, range %d-%d kB, slope %.0f kB/h, tolerance %d kB)\n",
      rssFlat ? "flat" : "GREW", rss[q], t[q], rss[NR], t[NR], lo, hi, slope, tol
    printf "GDI objects, own count: %s (%s to %s over %d samples)\n", ownFlat ? "flat" : "NOT FLAT",
      ownLo, ownHi, NR
    printf "GDI objects, Wine count: %s (lowest %s in the first half, %s in the second, range %s-%s)\n",
      wineFlat ? "flat" : "GREW", firstLow, lastLow, gLo, gHi
    exit !(rssFlat && ownFlat && wineFlat)
  }' "$samples") && flat=1 || flat=0
echo "$verdict"
if [[ $status != ok ]]; then
  echo "soak: the saver ended before the end of the run" >&2
  exit 2
fi
((flat)) || exit 1
echo "soak: flat"
