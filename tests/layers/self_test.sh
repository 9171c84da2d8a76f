#!/usr/bin/env bash
# The layering check names each rule that a small tree of bad includes breaks,
# and none that it keeps (a backend may include its own platform).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
output=$("$here/check_layers.sh" "$here/fixture" 2>&1)
[ $? -ne 0 ] || { echo "a tree of bad includes passed"; exit 1; }
expected=("app/ includes no backend or test code" "app/ compiles the same for every host"
  "codec/ includes no platform header" "the toolkit includes no platform header"
  "desktop/x11 does not include its siblings" "desktop/sound includes only itself"
  "desktop/sound includes no X11 or Windows header" "desktop/idle includes only itself")
for rule in "${expected[@]}"; do
  grep -qF "$rule:" <<<"$output" || { echo "not reported: $rule"; echo "$output"; exit 1; }
done
grep -qF "8 layering rule(s) broken" <<<"$output" || { echo "extra rules reported"; echo "$output"; exit 1; }
echo "every broken rule reported, kept ones passed"
