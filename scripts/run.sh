#!/usr/bin/env bash
# Runs the saver under Wine: scripts/run.sh [ARGUMENT] (default "/s").
# On the current X display it runs until it ends (press a key or move the
# mouse). Without a display it runs on a virtual one, saves a screenshot of the
# first frame, prints its path and stops the saver.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${BUILD_DIR:-$root/build}
argument=${1-/s}
scr=$out/win64/BinaryLedClock.scr

"$root/scripts/deps.sh" run
# shellcheck source=wine.sh
source "$root/scripts/wine.sh"
blc_need_wine run.sh || exit 1
BUILD_DIR=$out "$root/scripts/build.sh" saver

export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
cache=${XDG_CACHE_HOME:-$HOME/.cache}/binaryledclock

# Boots a prefix once; on a display without a window manager Wine must not
# wait for one to manage its windows.
boot_prefix() {
  export WINEPREFIX=$1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Preparing a Wine prefix in $WINEPREFIX (once)..." >&2
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
    if [ "${2:-}" = unmanaged ]; then
      printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"Managed"="N"\n' >"$WINEPREFIX/unmanaged.reg"
      wine regedit /S "$WINEPREFIX/unmanaged.reg" >/dev/null 2>&1
      wineserver -w
    fi
  fi
}

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  boot_prefix "$cache/wine-desktop"
  exec wine "$scr" "$argument"
fi

boot_prefix "$cache/wine-virtual" unmanaged
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x720x24 -nolisten tcp -br >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=:$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

wine "$scr" "$argument" &
saver=$!
mkdir -p "$out/screenshots"
shot=$out/screenshots/saver-$(date +%Y%m%d-%H%M%S).png
launched=$(date +%s.%N)
# Wait for something other than the black root to show, or for the saver to end.
for _ in $(seq 300); do
  if ! kill -0 "$saver" 2>/dev/null; then
    echo "The saver ended without showing anything (argument text \"$argument\")."
    exit 0
  fi
  import -window root "$shot" 2>/dev/null || true
  if [ -f "$shot" ] && [ "$(/usr/bin/convert "$shot" -format '%[fx:maxima]' info: 2>/dev/null)" != 0 ]; then
    sleep 0.6  # let a refresh or two land before the picture that is kept
    import -window root "$shot"
    echo "First frame after $(awk -v a="$launched" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }') s. Screenshot: $shot"
    exit 0
  fi
  sleep 0.1
done
echo "Nothing was shown within 30 s." >&2
exit 1
