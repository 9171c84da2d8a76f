#!/usr/bin/env bash
# The hack's settings file as XScreenSaver reads it: well-formed, named after
# the program, labelled, described, and every command line it makes accepted
# by the hack. Usage: check_settings.sh SETTINGS.xml HACK
set -euo pipefail
xml=$1 hack=$2
fail() { echo "$xml: $*" >&2; exit 1; }

xmllint --noout "$xml"
value() { xmllint --xpath "string($1)" "$xml"; }
[ "$(value /screensaver/@name)" = "$(basename "$hack")" ] || fail "name is not the program's"
[ "$(value /screensaver/@_label)" = "Binary LED Clock" ] || fail "label"
description=$(value 'normalize-space(/screensaver/_description)')
[ -n "$description" ] || fail "no description"
# The settings dialog takes the last line as the frame's title.
[[ $description =~ \ Written\ by\ [^\;]+\;\ [0-9]{4}\.$ ]] ||
  fail "the description does not end with \"Written by NAME; YEAR.\""
[ "$(value '//file[@id="chime"]/@arg')" = "--chime %" ] || fail "no chime file option"

# The daemon's command: the command's args plus each option with a value.
read -r -a command <<<"$(value '/screensaver/command/@arg')"
read -r -a options <<<"$(xmllint --xpath '//*[@arg]/@arg' "$xml" | sed 's/ *arg="\([^"]*\)"/\1 /g; s/%/x.wav/g')"
"$hack" "${command[@]}" "${options[@]}" --help >/dev/null || fail "the hack refuses: ${command[*]} ${options[*]}"
echo "settings file ok: ${command[*]} ${options[*]}"
