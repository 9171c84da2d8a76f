#!/usr/bin/env bash
# Debian's checks of the source package and the .deb: check_lintian.sh DSC DEB...
#   lintian --pedantic with the experimental and info tags finds nothing: each
#   tag the package meets is overridden in debian/ with its reason beside it,
#   or is one that this release's lintian alone gives and EXPECTED explains.
#   The overridden tags are listed. binary-file-built-without-LFS-support is
#   experimental and never counts for --fail-on, so it is looked for by name.
# Debian 12's lintian counts overridden tags for --fail-on when
# --show-overrides is given: the judged run has no --show-overrides, a second
# run lists them.
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: $0 DSC DEB..." >&2; exit 2; }

# Tags a newer release's lintian gives that no override can explain on all
# three releases (an override Debian 12's lintian never uses is a tag there:
# unused-override): the tag, the releases' lintian versions from which it is
# met, and why it stays.
# The package is built on Debian 12 for 12, 13 and 14, with what Debian 12's
# tools take.
declare -A expected=(
  # (13, 14) 12's lintian warns about any Standards-Version newer than its own.
  [out-of-date-standards-version]="Standards-Version 4.6.2 is the newest that Debian 12's lintian takes"
  # (14) Format 5 is newer than Debian 12's uscan.
  [older-debian-watch-file-standard]="Debian 12's uscan reads watch files of format 4 at most"
  # (14) Compat 14 is not stable in Debian 12's debhelper.
  [package-uses-old-debhelper-compat-version]="compat 13 is the newest stable one of Debian 12's debhelper"
  # (14) Without it Debian 12's lintian warns (recommended-field).
  [redundant-priority-optional-field]="Debian 12's lintian asks for the Priority field"
  # (14) Debian 12's dpkg builds as root without it.
  [redundant-rules-requires-root-no-field]="Debian 12's dpkg-buildpackage defaults to binary-targets"
)

lint() { lintian --pedantic --display-info --display-experimental "$@" 2>&1 | grep -v '^running with root privileges'; }
bad=0
tags=$(lint "$@") || true
left=
while IFS= read -r line; do
  [ -n "$line" ] || continue
  tag=$(sed -n 's/^[EWIPX]: [^:]*: \([^ ]*\).*/\1/p' <<<"$line")
  if [ -n "$tag" ] && [ -n "${expected[$tag]:-}" ]; then
    echo "lintian: $line (${expected[$tag]})"
  else
    left+="$line"$'\n'
  fi
done <<<"$tags"
if [ -n "$left" ]; then
  echo "FAIL: lintian tags not overridden with a reason:" >&2
  printf '%s' "$left" >&2
  bad=1
fi
if grep -q 'binary-file-built-without-LFS-support' <<<"$tags"; then
  echo "FAIL: a program is built without large-file support" >&2
  bad=1
fi
overridden=$(lint --show-overrides "$@" | sed -n 's/^O: //p')
echo "lintian $(lintian --version | sed 's/^Lintian v//') on $(basename -a "$@" | tr '\n' ' ')- overridden:"
sed 's/^/  /' <<<"${overridden:-none}"
exit $bad
