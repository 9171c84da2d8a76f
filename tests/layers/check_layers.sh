#!/usr/bin/env bash
# The layers' one-way arrows, read from the #include lines of a tree:
# codec/ stands alone; app/ sees only codec/ and the toolkit; the toolkit
# (desktop/ outside its backends) sees no platform; the backends are
# siblings; the sound module (desktop/sound/, ALSA) includes only itself and
# only the Linux backend includes it; the idle watcher (desktop/idle/)
# includes only itself and only the hack's entry includes it; no platform
# header above its backend; no conditional compilation in app/.
# Usage: check_layers.sh ROOT
set -euo pipefail
root=$1
failures=0

# Lines of the files under DIR (without the folders after it) that match RE.
matches() {
  local dir=$1 re=$2
  shift 2
  [ -d "$root/$dir" ] || return 0
  local prune=()
  for skip in "$@"; do prune+=(-path "$root/$skip" -prune -o); done
  find "$root/$dir" "${prune[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
    xargs -0 -r grep -nHE "$re" || true
}

forbid() {
  local rule=$1 found
  found=$(matches "${@:2}")
  [ -z "$found" ] && return 0
  echo "$rule:" >&2
  sed "s#^$root/#  #" <<<"$found" >&2
  failures=$((failures + 1))
}

platform='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](windows\.h|winuser\.h|mmsystem\.h|shellapi\.h|X11/|alsa/|canberra)'
ours='^[[:space:]]*#[[:space:]]*include[[:space:]]*"'

forbid "codec/ includes only itself" codec "$ours(desktop|app|assets|tests)/"
forbid "codec/ includes no platform header" codec "$platform"
forbid "app/ includes no backend or test code" app "$ours(desktop/win32|desktop/x11|desktop/sound|desktop/idle|tests|hack|saver)/"
forbid "app/ includes no platform header" app "$platform"
forbid "app/ compiles the same for every host" app '^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif)\b'
forbid "the toolkit includes no backend" desktop "$ours(desktop/win32|desktop/x11|desktop/sound|desktop/idle|tests|app)/" \
  desktop/win32 desktop/x11 desktop/sound desktop/idle
forbid "the toolkit includes no platform header" desktop "$platform" desktop/win32 desktop/x11 desktop/sound \
  desktop/idle
forbid "desktop/win32 does not include its siblings" desktop/win32 "$ours(desktop/x11|desktop/sound|desktop/idle|tests)/"
forbid "desktop/x11 does not include its siblings" desktop/x11 "$ours(desktop/win32|desktop/idle|tests)/"
forbid "desktop/x11 includes no Windows header" desktop/x11 '^[[:space:]]*#[[:space:]]*include[[:space:]]*<windows\.h>'
forbid "desktop/win32 includes no X11 header" desktop/win32 '^[[:space:]]*#[[:space:]]*include[[:space:]]*<X11/'
# The sound needs no toolkit, no window and no display: any Linux backend can take it.
forbid "desktop/sound includes only itself" desktop/sound \
  "$ours((app|assets|codec|hack|saver|tests|desktop/win32|desktop/x11|desktop/idle)/|desktop/[^/\"]+\")"
forbid "desktop/sound includes no X11 or Windows header" desktop/sound \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](windows\.h|winuser\.h|mmsystem\.h|shellapi\.h|X11/)'
# The watcher is a supervisor beside the app and the toolkit: it knows neither,
# and they do not know it.
forbid "desktop/idle includes only itself" desktop/idle \
  "$ours((app|assets|codec|hack|saver|tests|desktop/win32|desktop/x11|desktop/sound)/|desktop/[^/\"]+\")"
forbid "the scripted desktop includes no backend" tests/fake "$ours(desktop/win32|desktop/x11|desktop/sound)/"

if [ "$failures" -gt 0 ]; then
  echo "$failures layering rule(s) broken" >&2
  exit 1
fi
echo "The layers' arrows hold."
