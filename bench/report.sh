#!/usr/bin/env bash
# Turns the raw figures of scripts/bench.sh into RESULTS.md and cpu.png.
# Usage: bench/report.sh RAW_DIR RESULTS_DIR WINDOW_S REPEATS SCR_BYTES WINE_VERSION
#        [STRIPPED_SCR_BYTES]
set -euo pipefail
raw=$1 results=$2 window=$3 repeats=$4 scr_bytes=$5 wine_version=$6 stripped_bytes=${7:-}
md=$results/RESULTS.md
mkdir -p "$results/raw"
for f in runs gdi ir ns allocs alloc_sites; do
  [[ -f $raw/$f.txt ]] && cp "$raw/$f.txt" "$results/raw/$f.txt"
done

# "median min max n" of one column of runs.txt for one program, ok runs only.
stats() {
  awk -v p="$1" -v c="$2" '$1 == p && $NF == "ok" {v[n++] = $c}
    END {
      if (!n) { print "- - - 0"; exit }
      for (i = 1; i < n; i++) for (j = i; j > 0 && v[j - 1] > v[j]; j--) {
        t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      med = n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2
      print med, v[0], v[n - 1], n
    }' "$raw/runs.txt"
}
# "median [min-max]" with a scale and a number of decimals.
cell() {
  read -r med lo hi n <<<"$(stats "$1" "$2")"
  if [[ $n == 0 ]]; then echo "—"; return; fi
  awk -v m="$med" -v l="$lo" -v h="$hi" -v s="${3:-1}" -v d="${4:-3}" -v n="$n" 'BEGIN {
    f = "%." d "f"; if (n == 1) printf f, m * s
    else printf f " [" f "–" f "]", m * s, l * s, h * s }'
}
ratio() {
  local x y
  x=$(stats "$1" "$3" | cut -d' ' -f1) y=$(stats "$2" "$3" | cut -d' ' -f1)
  awk -v x="$x" -v y="$y" 'BEGIN { if (x == "-" || y == "-" || y + 0 == 0) print "—"
    else printf "%.2f", x / y }'
}
goal() {  # label ratio limit
  awk -v r="$2" -v l="$3" -v g="$1" 'BEGIN { if (r == "—") printf "- %s: not measured\n", g
    else printf "- %s: %s (a/b = %s, goal <= %s)\n", g, (r + 0 <= l + 0 ? "met" : "MISSED"), r, l }'
}

cpu_model=$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)
{
  echo "# Benchmark results"
  echo
  echo "- Date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "- Machine: $(uname -m), ${cpu_model:-unknown CPU}, $(nproc) CPUs"
  echo "- Wine: $wine_version; Xvfb 1280x720x24; window ${window} s per run, ${repeats} repeat(s)"
  echo "- Command: \`scripts/bench.sh\` (raw figures in \`raw/\`)"
  echo
  echo "## Per tick, on the null desktop"
  echo
  echo "Instructions are callgrind's Ir for the tick alone (mean over the ticks counted);"
  echo "ns is the Google Benchmark median of 5 repetitions; allocations are counted by"
  echo "the bench binaries' own operator new. refresh_second is the mean over one minute"
  echo "of ticks one second apart; refresh_midnight is the 00:00:00 tick after 23:59:59"
  echo "(for ns it alternates 23:59:59 and 00:00:00, both of which change 14 lamps)."
  echo
  echo "| tick | instructions | heap allocations | bytes allocated | lamps changed | ns |"
  echo "|---|---:|---:|---:|---:|---:|"
  awk 'FILENAME ~ /ir.txt$/ {ir[$1] = $2; next}
       FILENAME ~ /ns.txt$/ {ns[$1] = $2; next}
       $1 != "kind" {printf "| %s | %s | %s | %s | %s | %s |\n", $1, ($1 in ir ? ir[$1] : "—"), $3,
         $5, $6, ($1 in ns ? sprintf("%.0f", ns[$1]) : "—")}' \
    "$raw/ir.txt" "$raw/ns.txt" "$raw/allocs.txt"
  if [[ -s $raw/alloc_sites.txt ]]; then
    echo
    echo "Where a refresh allocates (callers of the string allocator, from callgrind):"
    echo
    echo '```'
    cat "$raw/alloc_sites.txt"
    echo '```'
  fi
  echo
  echo "## Whole processes under Wine on Xvfb"
  echo
  echo "(a) \`BinaryLedClock.scr /s\`, (b) the floor (\`bench/floor/floor.cpp\`), (c) \`xclock -digital"
  echo "-update 1\`. Median [min–max] over the repeats. CPU per minute is utime+stime from"
  echo "/proc/<pid>/stat from the first frame to the end of the window (resolution 1/$(getconf CLK_TCK) s);"
  echo "the Wine tree adds every Wine process of the prefix (wineserver, services, explorer ...)."
  echo "First frame: launch until the screen shows the black window with red lamp pixels"
  echo "(a, b) or the clock face with its text (c), polled with XGetImage every 5 ms."
  echo
  echo "| figure | a: saver | b: floor | c: xclock | a/b | a/c |"
  echo "|---|---|---|---|---:|---:|"
  row() {  # label column scale decimals tree?
    local a b c
    a=$(cell a "$2" "$3" "$4") b=$(cell b "$2" "$3" "$4") c=$(cell c "$2" "$3" "$4")
    [[ ${5:-} == tree ]] && c="(no Wine)"
    echo "| $1 | $a | $b | $c | $(ratio a b "$2") | $([[ ${5:-} == tree ]] && echo — || ratio a c "$2") |"
  }
  row "CPU s per minute, own process" 5 1 4
  row "CPU s per minute, own process, scheduler's ns (living threads)" 10 1 4
  row "CPU s per minute, whole Wine tree" 6 1 4 tree
  row "CPU s per minute, X server, scheduler's ns" 11 1 4
  row "CPU s to the first frame, own process" 4 1 2
  row "first frame, ms" 3 1 0
  row "peak resident memory (VmHWM), MiB" 8 0.0009765625 1
  row "resident memory of the Wine tree at the end, MiB" 9 0.0009765625 1 tree
  echo
  echo "Runs that did not count (status other than ok): $(awk '$NF != "ok"' "$raw/runs.txt" | wc -l)"
  echo
  if [[ -n $scr_bytes ]]; then
    echo "Size of BinaryLedClock.scr: $scr_bytes bytes ($(awk -v b="$scr_bytes" 'BEGIN {printf "%.1f", b / 1024}') KiB)"
    echo
    if [[ -n $stripped_bytes ]]; then
      echo "A stripped copy (x86_64-w64-mingw32-strip) would be $stripped_bytes bytes ($(awk -v b="$stripped_bytes" 'BEGIN {printf "%.1f", b / 1024}') KiB)"
    fi
  else
    echo "Size of BinaryLedClock.scr: not built"
  fi
  echo
  echo "## GDI objects"
  echo
  echo "Wine 8's GetGuiResources is a stub, so the live count is Wine's own trace of every GDI"
  echo "handle the process allocates and frees (WINEDEBUG=+gdi), in a separate run of one"
  echo "window, after a settling second past the first frame."
  echo
  echo "The saver's own count (its GDI wrappers' live count, written each second) is beside it."
  echo
  echo "| program | Wine: live at settle | min | max | at end | allocations after | frees after | minutes | own count: first | min | max | last | samples |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
  awk '{printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n",
    ($1 == "a" ? "a: saver" : "b: floor"), $2, $3, $4, $5, $6, $7, $8,
    ($9 == "-" || $1 == "b" ? "—" : $9), ($1 == "b" ? "—" : $10), ($1 == "b" ? "—" : $11),
    ($1 == "b" ? "—" : $12), ($1 == "b" ? "—" : $13)}' "$raw/gdi.txt"
  echo
  echo "## Goals (reported, not asserted)"
  echo
  goal "CPU per minute, own process" "$(ratio a b 5)" 1.10
  goal "CPU per minute, own process (scheduler's ns)" "$(ratio a b 10)" 1.10
  goal "CPU per minute, whole Wine tree" "$(ratio a b 6)" 1.10
  goal "peak memory" "$(ratio a b 8)" 1.05
  goal "first frame" "$(ratio a b 3)" 1.10
  if [[ -n $scr_bytes ]]; then
    awk -v b="$scr_bytes" -v s="$stripped_bytes" 'BEGIN {printf "- .scr size: %s (%d bytes, goal <= 262144%s)\n",
      (b <= 262144 ? "met" : "MISSED"), b, (s == "" ? "" : "; stripped " s " bytes")}'
  fi
  # The saver's own objects must not change; Wine's count may move with the
  # regions it makes and frees itself while painting, but must not grow.
  awk '$1 == "a" {flat = $10 != "-" && $10 == $11 && $5 <= $2
    printf "- GDI objects made once at start: %s (own count %s to %s over %s samples; Wine: live %d at settle, %d to %d, %d at end; %d allocated and %d freed after start)\n",
      (flat ? "met" : "MISSED or not measured"), $10, $11, $13, $2, $3, $4, $5, $6, $7}' "$raw/gdi.txt"
  echo
  echo "## Every run"
  echo
  echo "| program | repeat | first frame ms | start-up CPU s | CPU s/min | tree CPU s/min | X CPU s/min | VmHWM kB | tree RSS kB | CPU s/min (ns) | X CPU s/min (ns) | status |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|"
  awk '{printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5,
    $6, $7, $8, $9, $10, $11, $12}' "$raw/runs.txt"
} >"$md"

# The chart: CPU per minute of each program, own process and Wine tree.
chart_data=$raw/chart.dat
{
  for p in a b c; do
    read -r om ol oh on <<<"$(stats $p 5)"
    read -r tm tl th tn <<<"$(stats $p 6)"
    [[ $p == c ]] && { tm=$om tl=$ol th=$oh tn=$on; }
    [[ $on == 0 ]] && { om=0 ol=0 oh=0; }
    [[ $tn == 0 ]] && { tm=0 tl=0 th=0; }
    label=$(case $p in a) echo "a: saver" ;; b) echo "b: floor" ;; c) echo "c: xclock" ;; esac)
    echo "\"$label\" $om $ol $oh $tm $tl $th"
  done
} >"$chart_data"
gnuplot <<EOF
set terminal pngcairo size 800,480 font "sans,10"
set output "$results/cpu.png"
set title "CPU seconds per minute (median, min–max), ${wine_version}, ${window} s x ${repeats}" noenhanced
set style data histogram
set style histogram errorbars gap 2 lw 1
set style fill solid 0.7 border -1
set ylabel "CPU s / min"
set yrange [0:*]
set grid ytics
set key top left
plot "$chart_data" using 2:3:4:xtic(1) title "own process", \
     "" using 5:6:7 title "whole Wine tree (xclock: itself)"
EOF
