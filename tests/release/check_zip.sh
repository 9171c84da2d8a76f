#!/usr/bin/env bash
# Checks the Windows zip: check_zip.sh ZIP SCR LICENSE VERSION
#   named BinaryLedClock-VERSION-windows-x64.zip; holds exactly BinaryLedClock.scr,
#   LICENSE, README.txt and SHA256SUMS, in that order, with one time and no
#   extra fields; SHA256SUMS covers the other three and sha256sum -c passes;
#   the .scr is SCR byte for byte, LICENSE is LICENSE, README.txt names VERSION.
# check_zip.sh selftest: the checks against zips made wrong on purpose.
set -uo pipefail

fail() { echo "FAIL: $*" >&2; return 1; }

check_zip() {
  local zip=$1 scr=$2 license=$3 version=$4 work bad=0
  [ -f "$zip" ] || { fail "$zip does not exist"; return 1; }
  [ "$(basename "$zip")" = "BinaryLedClock-$version-windows-x64.zip" ] ||
    { fail "named $(basename "$zip"), not BinaryLedClock-$version-windows-x64.zip"; bad=1; }
  local names
  names=$(unzip -Z1 "$zip" | tr '\n' ' ')
  [ "$names" = "BinaryLedClock.scr LICENSE README.txt SHA256SUMS " ] || { fail "holds: $names"; bad=1; }
  local details
  details=$(zipinfo -v "$zip")
  grep 'length of extra field:' <<<"$details" | grep -qv ' 0 bytes' && { fail "an entry has extra fields"; bad=1; }
  [ "$(grep -c 'file last modified on' <<<"$details" | tr -d ' ')" -ge 1 ] &&
    [ "$(grep 'file last modified on' <<<"$details" | sort -u | wc -l)" -eq 1 ] ||
    { fail "the entries do not share one time"; bad=1; }

  work=$(mktemp -d)
  unzip -q "$zip" -d "$work" || { fail "does not unpack"; rm -rf "$work"; return 1; }
  [ "$(awk '{print $2}' "$work/SHA256SUMS" 2>/dev/null | tr '\n' ' ')" = "BinaryLedClock.scr LICENSE README.txt " ] ||
    { fail "SHA256SUMS does not list exactly the other three files"; bad=1; }
  (cd "$work" && sha256sum --quiet -c SHA256SUMS) || { fail "sha256sum -c fails"; bad=1; }
  cmp -s "$work/BinaryLedClock.scr" "$scr" || { fail "its .scr is not $scr"; bad=1; }
  cmp -s "$work/LICENSE" "$license" || { fail "its LICENSE is not $license"; bad=1; }
  grep -q "Binary LED Clock $version " "$work/README.txt" 2>/dev/null || { fail "README.txt does not name $version"; bad=1; }
  rm -rf "$work"
  [ $bad -eq 0 ] && echo "zip: $(basename "$zip"), 4 files, sums and .scr match"
  return $bad
}

# A good zip made as the packaging makes it, then each fault in turn.
selftest() {
  local work bad=0
  work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN
  mkdir "$work/files"
  printf 'MZ saver' >"$work/saver.scr"
  printf 'license\n' >"$work/LICENSE"
  cp "$work/saver.scr" "$work/files/BinaryLedClock.scr"
  cp "$work/LICENSE" "$work/files/LICENSE"
  printf 'Binary LED Clock 1.2.3 for Windows\r\n' >"$work/files/README.txt"
  (cd "$work/files" && sha256sum BinaryLedClock.scr LICENSE README.txt >SHA256SUMS && touch -d @1700000000 ./*)
  make_zip() {  # make_zip NAME [ZIP OPTIONS] -- FILES
    local name=$1; shift
    local options=()
    while [ "$1" != -- ]; do options+=("$1"); shift; done
    shift
    (cd "$work/files" && TZ=UTC zip -q "${options[@]}" "$work/$name" "$@")
  }
  all=(BinaryLedClock.scr LICENSE README.txt SHA256SUMS)
  expect() {  # expect pass|fail DESCRIPTION ZIP [SCR]
    local want=$1 what=$2 zip=$3 scr=${4:-$work/saver.scr} got
    if check_zip "$zip" "$scr" "$work/LICENSE" 1.2.3 >/dev/null 2>&1; then got=pass; else got=fail; fi
    [ "$got" = "$want" ] || { echo "FAIL: $what: expected $want, got $got" >&2; bad=1; }
  }
  mkdir "$work/good" "$work/other"
  make_zip good/BinaryLedClock-1.2.3-windows-x64.zip -X -D -- "${all[@]}"
  expect pass "a zip as packaged" "$work/good/BinaryLedClock-1.2.3-windows-x64.zip"
  expect fail "a .scr other than the one tested" "$work/good/BinaryLedClock-1.2.3-windows-x64.zip" "$work/LICENSE"
  cp "$work/good/BinaryLedClock-1.2.3-windows-x64.zip" "$work/other/BinaryLedClock-1.2.4-windows-x64.zip"
  expect fail "named for another version" "$work/other/BinaryLedClock-1.2.4-windows-x64.zip"
  make_zip other/BinaryLedClock-1.2.3-windows-x64.zip -X -D -- "${all[@]}" ../saver.scr
  expect fail "an extra file" "$work/other/BinaryLedClock-1.2.3-windows-x64.zip"
  rm "$work/other/BinaryLedClock-1.2.3-windows-x64.zip"
  make_zip other/BinaryLedClock-1.2.3-windows-x64.zip -X -D -- BinaryLedClock.scr LICENSE SHA256SUMS
  expect fail "README.txt missing" "$work/other/BinaryLedClock-1.2.3-windows-x64.zip"
  rm "$work/other/BinaryLedClock-1.2.3-windows-x64.zip"
  make_zip other/BinaryLedClock-1.2.3-windows-x64.zip -D -- "${all[@]}"
  expect fail "extra fields (no -X)" "$work/other/BinaryLedClock-1.2.3-windows-x64.zip"
  rm "$work/other/BinaryLedClock-1.2.3-windows-x64.zip"
  printf 'MZ changed' >"$work/files/BinaryLedClock.scr"
  make_zip other/BinaryLedClock-1.2.3-windows-x64.zip -X -D -- "${all[@]}"
  expect fail "a .scr that does not match its sum" "$work/other/BinaryLedClock-1.2.3-windows-x64.zip" \
    "$work/files/BinaryLedClock.scr"
  [ $bad -eq 0 ] && echo "selftest: the good zip passes, each bad one fails"
  return $bad
}

if [ "${1:-}" = selftest ]; then
  selftest
  exit
fi
[ $# -eq 4 ] || { echo "usage: $0 ZIP SCR LICENSE VERSION | selftest" >&2; exit 2; }
check_zip "$@"
