# Sourced by scripts/bench.sh: a desk of one or two monitors on Xorg's dummy
# driver (root only; Xvfb has a single output), and the saver's CPU and peak
# memory on each, in one run.

BLC_XORG_PID=""

# A free display from :70 to :79, Xorg with the dummy driver on it.
blc_start_dummy_xorg() {
  local n conf=$root/tests/e2e/harness/xorg-dummy.conf  # the desk tests' own
  for n in 70 71 72 73 74 75 76 77 78 79; do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    # The virtual terminal in use, never switched: a console stays as it was.
    Xorg ":$n" -config "$conf" -noreset -nolisten tcp -novtswitch -sharevts \
      -logfile "$1/xorg.log" >/dev/null 2>&1 &
    BLC_XORG_PID=$!
    local i
    for i in $(seq 100); do
      if [[ -e /tmp/.X11-unix/X$n ]] && DISPLAY=:$n xrandr >/dev/null 2>&1; then
        DISPLAY=:$n
        export DISPLAY
        # 1280x720 on DUMMY0 and DUMMY1, CEA timings.
        xrandr --newmode blc1280x720 74.25 1280 1390 1430 1650 720 725 730 750 +hsync +vsync
        xrandr --addmode DUMMY0 blc1280x720
        xrandr --addmode DUMMY1 blc1280x720
        return 0
      fi
      sleep 0.1
    done
    kill "$BLC_XORG_PID" 2>/dev/null || true
    wait "$BLC_XORG_PID" 2>/dev/null || true
    BLC_XORG_PID=""
  done
  echo "no free display among :70-:79 for Xorg" >&2
  return 1
}

# One or two 1280x720 monitors side by side, the first primary; the full query
# afterwards is what makes the dummy driver see the change.
blc_lay_desk() {
  if [[ $1 == 1 ]]; then
    xrandr --output DUMMY0 --mode blc1280x720 --pos 0x0 --primary --output DUMMY1 --off
  else
    xrandr --output DUMMY0 --mode blc1280x720 --pos 0x0 --primary \
      --output DUMMY1 --mode blc1280x720 --pos 1280x0
  fi
  xrandr >/dev/null
}

blc_stop_dummy_xorg() {
  [[ -n $BLC_XORG_PID ]] || return 0
  kill "$BLC_XORG_PID" 2>/dev/null || true
  wait "$BLC_XORG_PID" 2>/dev/null || true
  BLC_XORG_PID=""
}
