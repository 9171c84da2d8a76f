#!/usr/bin/env bash
# The name check passes on the real documents' kind of names and reports each
# stale name of a page that drifted.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
output=$("$here/check_doc_names.sh" "$root" "$here/fixture/stale.md" 2>&1)
status=$?
[ "$status" -ne 0 ] || { echo "a stale page passed the check"; exit 1; }
for stale in desktop/gdi/Painter.cpp LampPainter RedrawAll Nowhere.h scripts/missing.sh \
  Refresh.TwoReadingsPerRefresh Everything/FaultSweep Refreshing e2e/no_such_tests layers.arrows; do
  grep -qF "$stale" <<<"$output" || { echo "not reported: $stale"; echo "$output"; exit 1; }
done
for live in app/Form1.h RefreshClock desktop/win32 scripts/test.sh NotCheckedInsideAFence \
  Refresh.OneClockReadingPerRefresh EveryOperation layers.includes build/ .xscreensaver hour.wav \
  e2e/e2e_tests example.invalid DIR/logs waveOutReset 'suite Chime'; do
  grep -qF "$live" <<<"$output" && { echo "wrongly reported: $live"; echo "$output"; exit 1; }
done
echo "stale names reported, live ones passed"
