#!/usr/bin/env bash
# Writes the idle watcher's report (IDLE.md, to stdout) from the raw figures
# bench/idle.sh leaves in RESULTS/raw/idle_*.txt, so that a report can be
# made again without measuring again.
# Usage: bench/idle_report.sh RESULTS
set -euo pipefail
raw=$1/raw
meta() { sed -n "s/^$1 //p" "$raw/idle_meta.txt"; }
window=$(meta window)
repeats=$(meta repeats)
strace_window=$(meta strace_window)

median() {  # of the numbers on stdin: median min max, or "- - -"
  sort -g | awk '{v[NR] = $1} END {
    if (!NR) { print "- - -"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    print m, v[1], v[NR]
  }'
}
stat_of() { awk -v p="$1" -v c="$2" '$1 == p && $NF == "ok" {print $c}' "$raw/idle_runs.txt" | median; }
# The watcher against xautolock, repeat by repeat.
paired() {
  awk -v a="$1" -v c="$2" '$NF == "ok" {v[$1, $2] = $c; reps[$2]}
    END {for (r in reps) if (((a, r) in v) && (("x", r) in v) && v["x", r] > 0)
      print v[a, r] / v["x", r]}' "$raw/idle_runs.txt" | median
}
row() {  # label column scale format
  local cells=() p m lo hi
  for p in w u x; do
    read -r m lo hi <<<"$(stat_of "$p" "$2")"
    cells+=("$(awk -v m="$m" -v lo="$lo" -v hi="$hi" -v s="$3" -v f="$4" 'BEGIN {
      if (m == "-") print "—"; else printf f " [" f "–" f "]\n", m * s, lo * s, hi * s}')")
  done
  read -r m lo hi <<<"$(paired w "$2")"
  cells+=("$(awk -v m="$m" -v lo="$lo" -v hi="$hi" 'BEGIN {
    if (m == "-") print "—"; else printf "%.2f [%.2f–%.2f]\n", m, lo, hi}')")
  printf '| %s | %s | %s | %s | %s |\n' "$1" "${cells[@]}"
}
desk_row() {  # label column format: gnome w, gnome u, kwin w, kwin u, sway w, sway u
  local cells=() p m lo hi
  for p in gnomew gnomeu kwinw kwinu swayw swayu; do
    read -r m lo hi <<<"$(stat_of "$p" "$2")"
    cells+=("$(awk -v m="$m" -v lo="$lo" -v hi="$hi" -v f="$3" 'BEGIN {
      if (m == "-") print "—"; else printf f " [" f "–" f "]\n", m, lo, hi}')")
  done
  printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$1" "${cells[@]}"
}
late_row() {  # source file
  local m lo hi
  read -r m lo hi <<<"$(median <"$2")"
  awk -v s="$1" -v n="$(wc -l <"$2")" -v m="$m" -v lo="$lo" -v hi="$hi" 'BEGIN {
    if (m == "-") { printf "| %s | 0 | — | — | — | not measured |\n", s; exit }
    printf "| %s | %d | %.1f | %.1f | %.1f | at most 300 ms: %s |\n", s, n, m, lo, hi,
      (hi <= 300 ? "met" : "missed")
  }'
}
verdict() {  # prog label column goal unit: the median against an upper bound
  local m
  read -r m _ _ <<<"$(stat_of "$1" "$3")"
  awk -v l="$2" -v m="$m" -v g="$4" -v u="$5" 'BEGIN {
    if (m == "-") { printf "%s: not measured", l; exit }
    printf "%s: %s (%g%s)", l, (m <= g ? "met" : "missed"), m, u
  }'
}
goals() {  # prog source
  local m
  read -r m _ _ <<<"$(stat_of "$1" 3)"
  [[ $m == - ]] && return 0
  echo "- $2: $(verdict "$1" "CPU under 0.001 s per minute" 3 0.001 "");" \
    "$(verdict "$1" "written memory at most 2 MiB" 9 2048 " KiB"); beside it" \
    "$(verdict "$1" "PSS" 7 2048 " KiB"), $(verdict "$1" "RSS" 6 2048 " KiB")"
}
{
  echo "# The idle watcher, natively on Xvfb (X11 source)"
  echo
  echo "- Date: $(meta date)"
  echo "- Machine: $(meta machine); $(meta release)"
  echo "- Xvfb 1280x720x24; window ${window} s per run, ${repeats} repeat(s)"
  echo "- Command: \`scripts/bench.sh --idle-only\` (raw figures in \`raw/idle_*.txt\`)"
  echo
  echo "(w) \`binaryledclock --idle 3600\`, (u) \`binaryledclock --idle 14\` with the pointer"
  echo "moved by one pixel every 4 s, (x) \`xautolock -time 60 -locker true\`, side by side in"
  echo "each repeat. Median [min–max] over the repeats; the ratio is (w) / (x) repeat by"
  echo "repeat. CPU is scheduler time from 2 s after the start to the end of the window;"
  echo "wake-ups are the process's context switches over the same time. Memory at the end:"
  echo "peak RSS (VmHWM), and Rss, Pss and private (clean + dirty) from smaps_rollup."
  echo "RSS counts in full the pages of the C library and the others that every process"
  echo "maps; PSS gives each process its share of them, and private what no other process"
  echo "maps: both depend on what else runs. The pages the process wrote (private dirty)"
  echo "depend on nothing else."
  echo
  echo "| figure | watcher waiting (w) | watcher, input every 4 s (u) | xautolock (x) | w / x |"
  echo "|---|---:|---:|---:|---:|"
  row "CPU s per minute" 3 1 "%.6f"
  row "wake-ups per minute" 4 1 "%.1f"
  row "peak RSS (VmHWM), KiB" 5 1 "%.0f"
  row "RSS, KiB" 6 1 "%.0f"
  row "PSS, KiB" 7 1 "%.0f"
  row "private, KiB" 8 1 "%.0f"
  row "written by it (private dirty), KiB" 9 1 "%.0f"
  echo
  echo "Goals, the watcher waiting (w). Memory is judged on what it wrote (private dirty): the"
  echo "file pages it maps are the page cache of libraries every desk's programs share, which"
  echo "RSS counts in full for each process and PSS shares among whatever else runs (the same"
  echo "binary's PSS is several times larger in a root where nothing else maps its libraries);"
  echo "RSS and PSS against the same 2 MiB are shown beside:"
  echo
  goals w "X11 (Xvfb)"
  read -r m _ _ <<<"$(stat_of u 4)"
  # Readings at 14 s and each 12 s after, within the measured part (from 2 s).
  awk -v m="$m" -v w="$window" 'BEGIN {
    n = w >= 14 ? int((w - 14) / 12) + 1 : 0
    printf "- wake-ups with input every 4 s: %s a minute; by the rule %.1f (%d readings in %d s,\n",
      m, 2 * n / ((w - 2) / 60), n, w - 2
    printf "  two wake-ups each); a poll each second would make 120\n"
  }'
  echo
  echo "## On GNOME, KWin and sway"
  echo
  echo "The e2e suites' desks (\`bench/tools/desk_idle_bench\`): gnome-shell headless (mutter's"
  echo "idle monitor over the session bus), \`kwin_wayland --virtual\` and sway headless (both"
  echo "\`ext_idle_notifier_v1\`), one output of 1280x720, XWayland; the watcher alone in each"
  echo "window, (w) \`--idle 3600\`, (u) \`--idle 14\` with the pointer moved by one pixel every 4 s"
  echo "through the compositor. Median [min–max] over the repeats; the same figures as above."
  echo
  echo "| figure | GNOME (w) | GNOME (u) | KWin (w) | KWin (u) | sway (w) | sway (u) |"
  echo "|---|---:|---:|---:|---:|---:|---:|"
  desk_row "CPU s per minute" 3 "%.6f"
  desk_row "wake-ups per minute" 4 "%.1f"
  desk_row "peak RSS (VmHWM), KiB" 5 "%.0f"
  desk_row "PSS, KiB" 7 "%.0f"
  desk_row "private, KiB" 8 "%.0f"
  desk_row "written by it (private dirty), KiB" 9 "%.0f"
  echo
  echo "Goals, the watcher waiting (w), as above:"
  echo
  goals gnomew GNOME
  goals kwinw KWin
  goals swayw sway
  for p in gnome kwin sway; do
    read -r m _ _ <<<"$(stat_of "${p}u" 4)"
    [[ $m == - ]] && continue
    read -r w _ _ <<<"$(stat_of "${p}w" 4)"
    echo "- $p: wake-ups per minute with no input $w, with input every 4 s $m (goal: none but the"
    echo "  source's events, and it tells of none before the idle time)"
  done
  echo
  for desk in gnome kwin sway; do
    [[ -s $raw/idle_why_$desk.txt ]] && echo "- $desk: not measured: $(cat "$raw/idle_why_$desk.txt")"
  done
  echo
  echo "## What the waiting watcher's memory is"
  echo
  echo "Its mappings, by file, at the end of the last repeat (KiB):"
  echo
  echo "| mapping | RSS | PSS | private |"
  echo "|---|---:|---:|---:|"
  awk '{printf "| %s | %d | %d | %d |\n", $1, $2, $3, $4}' "$raw/idle_maps.txt"
  echo
  echo "## Poll timeouts of (u) under strace"
  echo
  if [[ -s $raw/idle_polls.txt ]]; then
    echo "Each \`poll\` with a timeout the watcher made in ${strace_window} s: seconds since the first,"
    echo "the timeout in ms (the time still missing to the idle time), and the polls"
    echo "without one before it (Xlib waiting for the server's replies):"
    echo
    echo '| at, s | timeout, ms | Xlib waits before |'
    echo '|---:|---:|---:|'
    awk '{printf "| %.3f | %d | %d |\n", $1, $2, $3}' "$raw/idle_polls.txt"
  else
    echo "Not measured (no strace)."
  fi
  echo
  echo "## From the end of the idle time to the first frame"
  echo
  echo "\`bench/tools/idle_probe 2 10 -- binaryledclock --idle 2\`, ${repeats} run(s) of 10"
  echo "starts: the last input is an XTEST key, timed when XSync returns; the end of the idle"
  echo "time is that plus 2 s; the first frame is the saver's look first seen on the screen"
  echo "(sampled every 2 ms). Each start is ended by a key, the next start's last input."
  echo
  echo "On GNOME, KWin and sway the last input is a key through the compositor, timed as it is"
  echo "sent (the compositor has it a little later, so these are upper bounds), and the first frame is the saver's look read from its own window by"
  echo "\`bench/tools/frame_watch\` inside the desk (the compositor shows it at its next frame)."
  echo
  echo "| source | starts | median, ms | best, ms | worst, ms | goal |"
  echo "|---|---:|---:|---:|---:|---|"
  late_row "X11 (Xvfb)" "$raw/idle_late.txt"
  late_row "GNOME (gnome-shell headless)" "$raw/idle_late_gnome.txt"
  late_row "Wayland (KWin, kwin_wayland --virtual)" "$raw/idle_late_kwin.txt"
  late_row "Wayland (sway headless)" "$raw/idle_late_sway.txt"
}
