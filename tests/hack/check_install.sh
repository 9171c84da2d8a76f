#!/usr/bin/env bash
# cmake --install puts the hack and its settings file where Debian's
# XScreenSaver looks for them, and its desktop entry and manual page where MATE
# and man find them. Usage: check_install.sh BUILD_TREE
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
"$(dirname "$0")/check_host_files.sh" "$prefix" "$hack"
echo "installed: libexec/xscreensaver/binaryledclock, share/xscreensaver/config/binaryledclock.xml"
