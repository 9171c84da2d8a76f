#!/usr/bin/env bash
# cmake --install puts the hack and its settings file where Debian's
# XScreenSaver looks for them, a link to the hack on the PATH, its desktop entry and manual page where MATE
# and man find them, the watcher's autostart entry where a user copies it from,
# and the AppStream metainfo, launcher and icons where the software centres
# find them. Usage: check_install.sh BUILD_TREE
set -euo pipefail
tree=$1
prefix=$(mktemp -d /tmp/blc-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$tree" --prefix "$prefix" >/dev/null
hack=$prefix/libexec/xscreensaver/binaryledclock
settings=$prefix/share/xscreensaver/config/binaryledclock.xml
[ -x "$hack" ] || { echo "no executable at $hack" >&2; exit 1; }
[ -f "$settings" ] || { echo "no settings file at $settings" >&2; exit 1; }
"$hack" --version | grep -q '^binaryledclock [0-9]' || { echo "installed hack does not run" >&2; exit 1; }
# The idle watcher, which --idle becomes, beside the hack: no display, one line and 1.
watcher=$prefix/libexec/xscreensaver/binaryledclock-idle
[ -x "$watcher" ] || { echo "no idle watcher at $watcher" >&2; exit 1; }
status=0
said=$(env -u DISPLAY -u WAYLAND_DISPLAY "$hack" --idle 5 2>&1) || status=$?
[ "$status" = 1 ] && [ "$(wc -l <<<"$said")" = 1 ] && grep -q display <<<"$said" ||
  { echo "the installed --idle without a display gave $status: $said" >&2; exit 1; }
link=$prefix/bin/binaryledclock
[ "$(readlink "$link")" = ../libexec/xscreensaver/binaryledclock ] ||
  { echo "$link is no relative link to the hack: $(ls -l "$link" 2>&1)" >&2; exit 1; }
"$link" --version | grep -q '^binaryledclock [0-9]' || { echo "$link does not run" >&2; exit 1; }
"$(dirname "$0")/check_host_files.sh" "$prefix" "$hack"
# The software centres' view, in a tree laid out as the package lays it, and
# that check's own faults.
DESTDIR=$prefix/root cmake --install "$tree" --prefix /usr >/dev/null
source=$(cd "$(dirname "$0")/../.." && pwd)
"$source/tests/release/check_appstream.sh" "$prefix/root" "$source" "$(cat "$tree/version.txt")"
"$source/tests/release/check_appstream.sh" selftest "$prefix/root" "$source" "$(cat "$tree/version.txt")"
echo "installed: libexec/xscreensaver/binaryledclock and binaryledclock-idle, bin/binaryledclock, share/xscreensaver/config/binaryledclock.xml, share/binaryledclock/binaryledclock-idle.desktop, share/metainfo, the launcher and the icons"
