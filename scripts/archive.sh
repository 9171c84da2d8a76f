#!/usr/bin/env bash
# Prints the first Debian archive this machine's apt sources name (one-line
# .list or deb822 .sources), or with "security" its security archive; nothing
# when they name none. The fresh roots take their packages from it, so no
# archive host is written in the tree.
#   archive.sh [security]
set -euo pipefail
suffix=
case "${1:-}" in
  "") ;;
  security) suffix=-security ;;
  *) echo "usage: $0 [security]" >&2; exit 2 ;;
esac
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -r "$file" ] && cat "$file"
done |
  sed -n -e 's/^deb \(\[[^]]*\] \)\{0,1\}\([a-z]*:[^ ]*\) .*/\2/p' -e 's/^URIs: *//p' | tr ' ' '\n' |
  grep -E "/debian$suffix/?\$" | sed -n '1{s:/$::;p;}' || true
