#!/usr/bin/env bash
# Turns the desk runs of scripts/bench.sh --desk into DESK.md (on stdout).
# Usage: bench/desk_report.sh DESK_RUNS WINDOW_S REPEATS WINE_VERSION
set -euo pipefail
runs=$1 window=$2 repeats=$3 wine_version=$4

# "median min max n" of one column for one desk, ok runs only.
stats() {
  awk -v m="$1" -v c="$2" '$1 == m && $NF == "ok" {v[n++] = $c}
    END {
      if (!n) { print "- - - 0"; exit }
      for (i = 1; i < n; i++) for (j = i; j > 0 && v[j - 1] > v[j]; j--) {
        t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      print (n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2), v[0], v[n - 1], n
    }' "$runs"
}
cell() {
  read -r med lo hi n <<<"$(stats "$1" "$2")"
  [[ $n == 0 ]] && { echo "—"; return; }
  awk -v m="$med" -v l="$lo" -v h="$hi" -v s="$3" -v d="$4" -v n="$n" 'BEGIN {
    f = "%." d "f"; if (n == 1) printf f, m * s; else printf f " [" f "–" f "]", m * s, l * s, h * s }'
}
ratio() {
  local two one
  two=$(stats 2 "$1" | cut -d' ' -f1) one=$(stats 1 "$1" | cut -d' ' -f1)
  awk -v x="$two" -v y="$one" 'BEGIN { if (x == "-" || y == "-" || y + 0 == 0) print "—"
    else printf "%.3f", x / y }'
}
# The median over the repeats of each repeat's two / one: both desks of a
# repeat ran back to back, so a machine whose load drifts weighs less.
paired() {
  awk -v c="$1" '$NF == "ok" {v[$1 " " $2] = $c; reps[$2] = 1}
    END {
      for (r in reps) if (((1 " " r) in v) && ((2 " " r) in v) && v[1 " " r] > 0)
        x[n++] = v[2 " " r] / v[1 " " r]
      if (!n) { print "—"; exit }
      for (i = 1; i < n; i++) for (j = i; j > 0 && x[j - 1] > x[j]; j--) {
        t = x[j]; x[j] = x[j - 1]; x[j - 1] = t }
      printf "%.3f", n % 2 ? x[(n - 1) / 2] : (x[n / 2 - 1] + x[n / 2]) / 2
    }' "$runs"
}
verdict() {
  awk -v r="$1" 'BEGIN { if (r == "—") print "not measured"; else print (r + 0 <= 1.05 ? "met" : "MISSED") }'
}

cpu=$(paired 5) memory=$(paired 7)
cat <<HEAD
# A desk of two monitors against one

- Date: $(date -u '+%Y-%m-%d %H:%M UTC')
- Machine: $(uname -m), $(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo), $(nproc) CPUs
- Wine: $wine_version; Xorg with the dummy video driver; one desk of 1280x720, or two of
  1280x720 side by side (the second covered); window ${window} s per run, ${repeats} repeat(s),
  the two desks alternating in one run
- Command: \`scripts/bench.sh --desk-only --window $window --repeats $repeats\` (raw figures in
  \`raw/desk_runs.txt\`)

\`BinaryLedClock.scr /s\`, median [min–max] over the repeats. CPU per minute from the first frame
to the end of the window: the scheduler's ns of the process's living threads (ticks of 1/$(getconf CLK_TCK) s
beside it); peak memory is VmHWM.

| figure | one monitor | two monitors | two / one, medians | two / one, paired |
|---|---|---|---:|---:|
| CPU s per minute, own process, scheduler's ns | $(cell 1 5 1 4) | $(cell 2 5 1 4) | $(ratio 5) | $cpu |
| CPU s per minute, own process, ticks | $(cell 1 4 1 4) | $(cell 2 4 1 4) | $(ratio 4) | $(paired 4) |
| CPU s per minute, X server, scheduler's ns | $(cell 1 6 1 4) | $(cell 2 6 1 4) | $(ratio 6) | $(paired 6) |
| peak resident memory (VmHWM), MiB | $(cell 1 7 0.0009765625 2) | $(cell 2 7 0.0009765625 2) | $(ratio 7) | $memory |
| first frame, ms | $(cell 1 3 1 0) | $(cell 2 3 1 0) | $(ratio 3) | $(paired 3) |

"Paired" is the median over the repeats of each repeat's two / one (the two desks of a repeat
ran back to back, in alternating order), which a drifting machine load disturbs less.

Goals (two / one, paired, <= 1.05):
- CPU per minute: $(verdict "$cpu") ($cpu)
- peak memory: $(verdict "$memory") ($memory)

Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)

Runs that did not count (status other than ok): $(awk '$NF != "ok"' "$runs" | wc -l)
HEAD
