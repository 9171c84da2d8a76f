#!/usr/bin/env bash
# The files that make the installed hack known to its hosts and its users: the
# desktop entry MATE's and Xfce's screen savers list it by, the watcher's
# autostart entry and the manual page, under a prefix as the package lays them
# (share/applications/screensavers, share/binaryledclock, share/man/man6).
# Usage: check_host_files.sh PREFIX HACK
#   HACK is the program whose --help names every option the page must show.
set -uo pipefail
prefix=$1 hack=$2
bad=0
fail() { echo "FAIL: $*" >&2; bad=1; }

entry=$prefix/share/applications/screensavers/binaryledclock.desktop
if [ ! -f "$entry" ]; then
  fail "no desktop entry at $entry"
else
  # Debian's own hacks get one hint (no main category) and nothing else.
  if ! report=$(desktop-file-validate "$entry" 2>&1) || grep -v ': hint: ' <<<"$report" | grep -q .; then
    fail "desktop-file-validate: $report"
  fi
  key() { sed -n "s/^$1=//p" "$entry"; }
  [ "$(key Type)" = Application ] || fail "desktop entry: Type=$(key Type)"
  [ "$(key Name)" = "Binary LED Clock" ] || fail "desktop entry: Name=$(key Name)"
  [ "$(key Exec)" = "/usr/libexec/xscreensaver/binaryledclock --root" ] ||
    fail "desktop entry: Exec=$(key Exec)"
  [ "$(key TryExec)" = /usr/libexec/xscreensaver/binaryledclock ] ||
    fail "desktop entry: TryExec=$(key TryExec)"
  [ "$(key Categories)" = "Screensaver;" ] || fail "desktop entry: Categories=$(key Categories)"
  [ "$(key OnlyShowIn)" = "MATE;" ] || fail "desktop entry: OnlyShowIn=$(key OnlyShowIn)"
  grep -Eq '^(NoDisplay|Hidden)=true' "$entry" && fail "desktop entry hides itself"
fi

# The watcher's autostart entry: where the README's one command copies it
# from, valid, and started for nobody until a user copies it.
autostart=$prefix/share/binaryledclock/binaryledclock-idle.desktop
if [ ! -f "$autostart" ]; then
  fail "no autostart entry at $autostart"
else
  report=$(desktop-file-validate "$autostart" 2>&1) && [ -z "$report" ] ||
    fail "desktop-file-validate of the autostart entry: $report"
  key() { sed -n "s/^$1=//p" "$autostart"; }
  [ "$(key Type)" = Application ] || fail "autostart entry: Type=$(key Type)"
  [ "$(key Exec)" = "binaryledclock --idle 600" ] || fail "autostart entry: Exec=$(key Exec)"
  [ "$(key TryExec)" = binaryledclock ] || fail "autostart entry: TryExec=$(key TryExec)"
  [ "$(key X-GNOME-Autostart-enabled)" = true ] ||
    fail "autostart entry: X-GNOME-Autostart-enabled=$(key X-GNOME-Autostart-enabled)"
  # Hidden=true disables it; NoDisplay=true hides it from the desks' lists of
  # startup programs, where a user turns it off again.
  grep -Eq '^(NoDisplay|Hidden)=true' "$autostart" && fail "autostart entry hides itself"
  grep -Eq '^(OnlyShowIn|NotShowIn)=' "$autostart" && fail "autostart entry is for some desks only"
  # A copy as the README makes it, read by systemd's reader of XDG autostart
  # (GNOME and KDE Plasma start the entries so): one unit, wanted by the
  # session's autostart target, that runs the watcher from the PATH.
  home=$(mktemp -d)
  mkdir -p "$home/.config/autostart" "$home/units"
  cp "$autostart" "$home/.config/autostart/"
  PATH=$prefix/bin:$PATH HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CONFIG_DIRS=$home/none \
    /usr/lib/systemd/user-generators/systemd-xdg-autostart-generator \
    "$home/units" "$home/units" "$home/units" 2>/dev/null
  unit=$home/units/app-binaryledclock\\x2didle@autostart.service
  [ -L "$home/units/xdg-desktop-autostart.target.wants/${unit##*/}" ] ||
    fail "systemd's XDG autostart reader starts no unit from a copy: $(ls -R "$home/units")"
  # (systemd writes a leading colon: no variables expanded in the line.)
  [ "$(sed -n 's/^ExecStart=:\{0,1\}//p' "$unit" 2>/dev/null)" = "$prefix/bin/binaryledclock --idle 600" ] ||
    fail "the unit from a copy runs: $(grep '^ExecStart=' "$unit" 2>&1)"
  rm -rf "$home"
fi
for folder in "$prefix/etc/xdg/autostart" "$prefix/../etc/xdg/autostart"; do
  [ -e "$folder/binaryledclock-idle.desktop" ] && fail "the watcher starts for everyone: $folder"
done

page=$prefix/share/man/man6/binaryledclock.6.gz
if [ ! -f "$page" ]; then
  fail "no manual page at $page"
else
  gzip -t "$page" || fail "the manual page is not gzip"
  # As lintian renders it: any warning of groff or man is a fault.
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the manual page renders with warnings:
$warnings"
  text=$(MANWIDTH=200 man -E ascii -l "$page" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT "EXIT STATUS" FILES "SEE ALSO"; do
    grep -q "^$section\$" <<<"$text" || fail "the manual page has no $section"
  done
  synopsis=$(sed -n '/^SYNOPSIS$/,/^DESCRIPTION$/p' <<<"$text")
  for option in $("$hack" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option\\b" <<<"$synopsis" || fail "the synopsis does not show $option"
  done
fi

[ $bad -eq 0 ] && echo "host files ok: the desktop entry and the autostart entry (validated), the manual page (rendered)"
exit $bad
