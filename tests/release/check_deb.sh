#!/usr/bin/env bash
# Checks the Debian package: check_deb.sh DEB VERSION LICENSE FACE_TEST [HOSTS_TEST...]
#   VERSION is the Debian one (1.0.0-1); its control fields (name, version,
#   amd64, x11, Suggests xscreensaver, the libraries the hack links as
#   Depends); exactly the hack, its idle watcher, its settings file, its
#   desktop entry, the watcher's autostart entry (nothing in
#   /etc/xdg/autostart), its manual page, the copyright, the project's
#   changelog and the Debian one, and lintian's override of the first upload's
#   tag (debian/binaryledclock.lintian-overrides), the software centres'
#   metainfo, launcher and icons, owned by root; no lintian error or warning;
#   and, unpacked into a temporary root, the settings file parses as XML, the
#   desktop entries validate, the manual page renders without a warning, the
#   copyright holds LICENSE, the hack reports the upstream version and
#   FACE_TEST sees it show the clock with --root; each HOSTS_TEST runs it from
#   the unpacked files under its hosts (MATE's screen saver and xsecurelock;
#   Xfce's screen saver, on Debian 13).
# On a machine made for the run (BLC_DEB_INSTALL=1) the package installs,
# upgrades over the previous build, is removed and purged, leaving nothing.
# BLC_DEB_ARCH names another architecture the package is for (a cross build;
# default this machine's): its programs run under BLC_DEB_EMULATOR (words,
# e.g. "qemu-aarch64-static -L /"; none for one the machine runs itself), the
# hosts are left out (they run the hack themselves), and apt only resolves it.
set -uo pipefail
deb=$1 version=$2 license=$3 face_test=$4
upstream=${version%-*}
hosts_tests=("${@:5}")
native=$(dpkg --print-architecture)
arch=${BLC_DEB_ARCH:-$native}
read -r -a emulator <<<"${BLC_DEB_EMULATOR:-}"
[ "$arch" = "$native" ] || hosts_tests=()
bad=0
fail() { echo "FAIL: $*" >&2; bad=1; }

[ "$(basename "$deb")" = "binaryledclock_${version}_$arch.deb" ] || fail "named $(basename "$deb")"
info=$(dpkg-deb --field "$deb") || { echo "FAIL: $deb is not a Debian package" >&2; exit 1; }
field() { sed -n "s/^$1: //p" <<<"$info"; }
[ "$(field Package)" = binaryledclock ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture), not $arch"
[ "$(field Section)" = x11 ] || fail "Section: $(field Section)"
[ "$(field Suggests)" = xscreensaver ] || fail "Suggests: $(field Suggests)"
[[ "$(field Maintainer)" == "The Binary LED Clock authors <"*">" ]] || fail "Maintainer: $(field Maintainer)"
# Debian 13 renamed libasound2 to libasound2t64 (which provides the old name,
# so a package built on 12 installs there).
for library in libc6 libx11-6 libxi6 libxss1 libsystemd0 'libasound2(t64)?'; do
  [[ ", $(field Depends) " =~ [\ ,]$library[\ ,] ]] || fail "Depends does not name $library: $(field Depends)"
done

expected="lrwxrwxrwx root/root ./usr/bin/binaryledclock
-rwxr-xr-x root/root ./usr/libexec/xscreensaver/binaryledclock
-rwxr-xr-x root/root ./usr/libexec/xscreensaver/binaryledclock-idle
-rw-r--r-- root/root ./usr/share/applications/example.binaryledclock.binaryledclock.desktop
-rw-r--r-- root/root ./usr/share/applications/screensavers/binaryledclock.desktop
-rw-r--r-- root/root ./usr/share/binaryledclock/binaryledclock-idle.desktop
-rw-r--r-- root/root ./usr/share/doc/binaryledclock/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/binaryledclock/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/binaryledclock/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/128x128/apps/example.binaryledclock.binaryledclock.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/256x256/apps/example.binaryledclock.binaryledclock.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/64x64/apps/example.binaryledclock.binaryledclock.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/example.binaryledclock.binaryledclock.svg
-rw-r--r-- root/root ./usr/share/lintian/overrides/binaryledclock
-rw-r--r-- root/root ./usr/share/man/man6/binaryledclock.6.gz
-rw-r--r-- root/root ./usr/share/metainfo/example.binaryledclock.binaryledclock.metainfo.xml
-rw-r--r-- root/root ./usr/share/xscreensaver/config/binaryledclock.xml"
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $1, $2, $6}' | LC_ALL=C sort -k3,3)
[ "$files" = "$expected" ] || fail "holds:
$files
expected:
$expected"
grep -q ' \./usr/bin/binaryledclock -> \.\./libexec/xscreensaver/binaryledclock$' <<<"$(dpkg-deb --contents "$deb")" ||
  fail "/usr/bin/binaryledclock is no relative link to the hack"
dpkg-deb --contents "$deb" | awk '$1 ~ /^d/ && $2 != "root/root" {found = 1} END {exit found}' ||
  fail "a folder not owned by root"

lint=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian reports errors or warnings:
$lint"

root=$(mktemp -d)
trap 'rm -rf "$root" "$root.run"' EXIT
dpkg-deb -x "$deb" "$root" || { echo "FAIL: does not unpack" >&2; exit 1; }
xmllint --noout "$root/usr/share/xscreensaver/config/binaryledclock.xml" || fail "the settings file is not XML"
# The licence paragraph of the copyright file (its last), unfolded, is LICENSE's text.
diff <(sed -n '/^Permission/,$p' "$license") \
  <(tac "$root/usr/share/doc/binaryledclock/copyright" | sed '/^License: Expat$/q' | tac | tail -n +2 |
    sed 's/^ //; s/^\.$//') >/dev/null || fail "the copyright does not hold LICENSE"
[ "$(zcat "$root/usr/share/doc/binaryledclock/changelog.Debian.gz" | head -1)" = \
  "binaryledclock ($version) unstable; urgency=medium" ] || fail "the Debian changelog's entry is not $version"
zgrep -q "^## $upstream " "$root/usr/share/doc/binaryledclock/changelog.gz" ||
  fail "the project's changelog has no entry for $upstream"
hack=$root/usr/libexec/xscreensaver/binaryledclock
if [ ${#emulator[@]} -gt 0 ]; then
  # What runs the hack: its emulator in front, one file for the checks that take a program.
  printf '#!/bin/sh\nexec %s "%s" "$@"\n' "${emulator[*]}" "$hack" >"$root.run"
  chmod +x "$root.run"
  hack=$root.run
fi
"$(dirname "$0")/../hack/check_host_files.sh" "$root/usr" "$hack" ||
  fail "the desktop entry or the manual page"
[ "$("$hack" --version)" = "binaryledclock $upstream" ] || fail "--version says: $("$hack" --version)"
BLC_DEB_HACK=$hack "$face_test" --gtest_brief=1 || fail "the unpacked hack did not show the clock"
chmod 0755 "$root"  # the hosts' users read the files
# The software centres' files (check_appstream.sh): metainfo, launcher, icons.
"$(dirname "$0")/check_appstream.sh" "$root" "$(dirname "$0")/../.." "${version%-*}" ||
  fail "the software centres' files"
for hosts_test in "${hosts_tests[@]}"; do
  BLC_E2E_PACKAGE_ROOT=$root "$hosts_test" --gtest_brief=1 >"$root/hosts.log" 2>&1 ||
    { cat "$root/hosts.log" >&2; fail "the unpacked package under the hosts of $(basename "$hosts_test")"; }
  rm -f "$root/hosts.log"
done

# apt resolves its Depends on this release. BLC_DEB_INSTALL=1 (a machine made
# for the run) installs it for real: the previous build first, then this one
# over it, run where it lands; then removes it, purges it and compares the
# file system with the one before (its Depends installed). The previous build
# is this package at Debian revision 0, repacked with dpkg-deb: the same
# files, so the upgrade is dpkg's replacing of one build by the next (no
# earlier Debian revision has been released).
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -y --no-install-recommends "$@"; }
if [ -n "${BLC_DEB_INSTALL:-}" ] && [ "$arch" = "$native" ]; then
  installed=/usr/libexec/xscreensaver/binaryledclock
  state() { dpkg-query -W -f='${db:Status-Abbrev}${Version}' binaryledclock 2>/dev/null || true; }
  # Everything but the package manager's records, logs, caches and the temporary folders.
  snapshot() {
    find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp -o -path /var/tmp \
      -o -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/cache -o -path /var/log -o -path /root \) -prune \
      -o -printf '%M %u:%g %s %p\n' | LC_ALL=C sort
  }
  [ -z "$(state)" ] || [ "$(state)" = "un " ] ||
    fail "binaryledclock is installed already ($(state)): the install checks start without it"
  previous=$(mktemp -d)
  dpkg-deb -R "$deb" "$previous/tree"
  sed -i "s/^Version: .*/Version: $upstream-0/" "$previous/tree/DEBIAN/control"
  dpkg-deb --root-owner-group -b "$previous/tree" "$previous/binaryledclock_${upstream}-0_amd64.deb" >/dev/null
  if ! log=$(apt_get satisfy "$(dpkg-deb --field "$deb" Depends)" 2>&1); then
    fail "apt-get cannot install its Depends:
$log"
  fi
  before=$(snapshot)
  if ! log=$(apt_get install "$previous/binaryledclock_${upstream}-0_amd64.deb" 2>&1); then
    fail "apt-get does not install the previous build:
$log"
  elif ! log=$(apt_get install "$(realpath "$deb")" 2>&1); then
    fail "apt-get does not upgrade the previous build to it:
$log"
  elif [ "$(state)" != "ii $version" ]; then
    fail "after the upgrade dpkg says: $(state)"
  elif [ "$("$installed" --version 2>&1)" != "binaryledclock $upstream" ]; then
    fail "installed, $installed --version says: $("$installed" --version 2>&1)"
  elif [ "$(binaryledclock --version 2>&1)" != "binaryledclock $upstream" ]; then
    fail "installed, binaryledclock on the PATH says: $(binaryledclock --version 2>&1)"
  fi
  apt_get remove binaryledclock >/dev/null 2>&1 || fail "apt-get remove does not remove it"
  [ ! -e "$installed" ] || fail "$installed is left after apt-get remove"
  # dpkg, not apt: a package without conffiles is gone after the removal, and
  # apt knows no package of that name any more.
  dpkg --purge binaryledclock >/dev/null 2>&1 || fail "dpkg --purge does not purge it"
  [ -z "$(state)" ] || [ "$(state)" = "un " ] || fail "after the purge dpkg says: $(state)"
  left=$(diff <(echo "$before") <(snapshot)) || fail "the file system after the purge differs from before:
$left"
  rm -rf "$previous"
  apt="installed, upgraded over the previous build, removed and purged"
elif log=$(apt-get install --simulate "$(realpath "$deb")" 2>&1); then
  apt=resolved
else
  fail "apt-get cannot install it here:
$log"
fi

[ $bad -eq 0 ] && echo "deb: $deb on $(. /etc/os-release && echo "$PRETTY_NAME"), fields, files, lintian, XML, desktop and autostart entries, manual page, --version, the face on the root${hosts_tests[0]:+, under the hosts}, apt ${apt:-}"
exit $bad
