#!/usr/bin/env bash
# Build checks of the cross-built saver: check_scr.sh CHECK SCR [EXPECTED...]
#   imports SCR          the import list holds only DLLs that Windows ships
#   name SCR NAME        string 1 (the name the settings list) is NAME
#   version SCR VERSION  version info with FILEVERSION VERSION and its names
#   manifest SCR         manifest: per-monitor DPI awareness, asInvoker
#   file SCR             named BinaryLedClock.scr, a 64-bit Windows GUI program
#   size SCR MAX         at most MAX bytes
#   selftest             each check against known good and bad listings
# Exits 0 when the check holds, 1 when not, 77 (skip) when SCR is empty.
set -uo pipefail

objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
windres=${WINDRES:-x86_64-w64-mingw32-windres}

# DLLs a statically linked saver may import: Windows' own, nothing of the toolchain.
allowed_dlls="kernel32.dll user32.dll gdi32.dll winmm.dll shell32.dll msvcrt.dll advapi32.dll"
# Those the backend links; winmm and shell32 are loaded only when a run needs them.
needed_dlls="kernel32.dll user32.dll gdi32.dll"

fail() { echo "FAIL: $*" >&2; return 1; }

# stdin: objdump -p
check_imports() {
  local listing dlls dll bad=0
  listing=$(cat)
  dlls=$(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$listing" | tr 'A-Z' 'a-z' | tr -d '\r')
  [ -n "$dlls" ] || { fail "no import list found"; return 1; }
  for dll in $dlls; do
    [[ " $allowed_dlls " == *" $dll "* ]] || { fail "imports $dll, not a DLL Windows ships"; bad=1; }
  done
  for dll in $needed_dlls; do
    grep -qx "$dll" <<<"$dlls" || { fail "does not import $dll"; bad=1; }
  done
  [ $bad -eq 0 ] && echo "imports: $(tr '\n' ' ' <<<"$dlls")"
  return $bad
}

# stdin: windres -O rc; $1: the expected name
check_name() {
  local expected=$1 found
  found=$(sed -n '/^STRINGTABLE/,/^END/p' | sed -n 's/^[[:space:]]*1,[[:space:]]*"\(.*\)"[[:space:]]*$/\1/p' |
    sed 's/""/"/g')
  [ -n "$found" ] || { fail "no string 1 in the string table"; return 1; }
  [ "$found" = "$expected" ] || { fail "string 1 is '$found', expected '$expected'"; return 1; }
  echo "string 1: $found"
}

# stdin: windres -O rc; $1: the project version a.b.c
check_version() {
  local version=$1 block key bad=0 expected
  block=$(sed -n '/^[^ ]* VERSIONINFO/,/^END/p')
  [ -n "$block" ] || { fail "no version resource"; return 1; }
  expected="FILEVERSION ${version//./, }, 0"
  grep -q "^ *$expected\$" <<<"$block" || { fail "expected '$expected' in the version resource"; bad=1; }
  for key in FileDescription FileVersion ProductName; do
    grep -Eq "VALUE \"$key\", \"[^\"]+\"" <<<"$block" || { fail "no $key in the version strings"; bad=1; }
  done
  grep -q "VALUE \"FileVersion\", \"$version\"" <<<"$block" || { fail "FileVersion is not $version"; bad=1; }
  [ $bad -eq 0 ] && echo "version $version"
  return $bad
}

# stdin: windres -O rc
check_manifest() {
  local manifest bad=0
  # The RT_MANIFEST resource as text: its quoted lines, "" back to ".
  manifest=$(sed -n '/^1 24 /,/^END/p' | sed -n 's/^[[:space:]]*"\(.*\)"[[:space:]]*$/\1/p' | sed 's/""/"/g')
  [ -n "$manifest" ] || { fail "no manifest resource 1"; return 1; }
  grep -Eq '<dpiAwareness[^>]*>[^<]*PerMonitorV2' <<<"$manifest" ||
    { fail "manifest does not declare PerMonitorV2 awareness"; bad=1; }
  grep -Eq '<dpiAware[ >][^<]*true/pm' <<<"$manifest" || { fail "manifest lacks dpiAware true/pm"; bad=1; }
  grep -q 'level="asInvoker"' <<<"$manifest" || { fail "manifest does not run asInvoker"; bad=1; }
  [ $bad -eq 0 ] && echo "manifest: per-monitor v2, asInvoker"
  return $bad
}

# $1: the file; stdin: objdump -p
check_file() {
  local file=$1 listing bad=0
  listing=$(cat)
  [ "$(basename "$file")" = BinaryLedClock.scr ] || { fail "named $(basename "$file"), not BinaryLedClock.scr"; bad=1; }
  grep -Eq '^Magic[[:space:]]+020b' <<<"$listing" || { fail "not a PE32+ (64-bit) image"; bad=1; }
  grep -Eq '^Subsystem[[:space:]]+0+2[[:space:]]' <<<"$listing" || { fail "not a Windows GUI program"; bad=1; }
  [ $bad -eq 0 ] && echo "file: $(basename "$file"), PE32+, Windows GUI"
  return $bad
}

# $1: the size in bytes; $2: the most allowed
check_size() {
  local size=$1 most=$2
  [[ $size =~ ^[0-9]+$ && $most =~ ^[0-9]+$ ]] || { fail "sizes '$size', '$most' are not byte counts"; return 1; }
  [ "$size" -le "$most" ] || { fail "$size bytes, more than $most"; return 1; }
  echo "size: $size bytes (at most $most)"
}

# Each check must pass its good listing and fail each bad one.
selftest() {
  local bad=0
  expect() {  # expect pass|fail DESCRIPTION COMMAND...
    local want=$1 what=$2; shift 2
    if "$@" >/dev/null 2>&1; then got=pass; else got=fail; fi
    [ "$got" = "$want" ] || { echo "FAIL: $what: expected $want, got $got" >&2; bad=1; }
  }
  local imports_good=$'\tDLL Name: KERNEL32.dll\n\tDLL Name: USER32.dll\n\tDLL Name: GDI32.dll\n\tDLL Name: WINMM.dll\n\tDLL Name: SHELL32.dll\n\tDLL Name: msvcrt.dll'
  expect pass "imports: system DLLs only" check_imports <<<"$imports_good"
  expect fail "imports: the toolchain's C++ runtime" check_imports <<<"$imports_good"$'\n\tDLL Name: libstdc++-6.dll'
  expect fail "imports: winpthread" check_imports <<<"$imports_good"$'\n\tDLL Name: libwinpthread-1.dll'
  expect fail "imports: gdi32 missing" check_imports <<<"$(grep -v GDI32 <<<"$imports_good")"
  expect fail "imports: no list" check_imports <<<""

  local strings=$'STRINGTABLE\nBEGIN\n  1, "Binary ""LED"" Clock"\n  2, "Other"\nEND'
  expect pass "name: quotes undone" check_name 'Binary "LED" Clock' <<<"$strings"
  expect fail "name: another name" check_name 'Binary LED Clock' <<<"$strings"
  expect fail "name: string 2 only" check_name 'Other' <<<$'STRINGTABLE\nBEGIN\n  2, "Other"\nEND'

  local version=$'1 VERSIONINFO\n FILEVERSION 1, 2, 3, 0\nBEGIN\n      VALUE "FileDescription", "Saver"\n      VALUE "FileVersion", "1.2.3"\n      VALUE "ProductName", "Saver"\nEND'
  expect pass "version: complete" check_version 1.2.3 <<<"$version"
  expect fail "version: another number" check_version 1.2.4 <<<"$version"
  expect fail "version: no product name" check_version 1.2.3 <<<"$(grep -v ProductName <<<"$version")"
  expect fail "version: none" check_version 1.2.3 <<<$'STRINGTABLE\nBEGIN\nEND'

  local manifest=$'1 24 /* RT_MANIFEST */\nBEGIN\n  "<dpiAware xmlns=""x"">true/pm</dpiAware>\\n"\n  "<dpiAwareness xmlns=""y"">PerMonitorV2, PerMonitor</dpiAwareness>\\n"\n  "<requestedExecutionLevel level=""asInvoker""/>\\n"\nEND'
  expect pass "manifest: per-monitor v2" check_manifest <<<"$manifest"
  expect fail "manifest: system aware only" check_manifest <<<"${manifest//PerMonitorV2, PerMonitor/System}"
  expect fail "manifest: dpiAware true only" check_manifest <<<"${manifest//true\/pm/true}"
  expect fail "manifest: requireAdministrator" check_manifest <<<"${manifest//asInvoker/requireAdministrator}"
  expect fail "manifest: none" check_manifest <<<""

  local pe=$'Magic\t\t\t020b\t(PE32+)\nSubsystem\t\t00000002\t(Windows GUI)'
  expect pass "file: saver" check_file /x/BinaryLedClock.scr <<<"$pe"
  expect fail "file: .exe" check_file /x/BinaryLedClock.exe <<<"$pe"
  expect fail "file: console" check_file /x/BinaryLedClock.scr <<<"${pe//00000002/00000003}"
  expect fail "file: 32-bit" check_file /x/BinaryLedClock.scr <<<"${pe//020b/010b}"

  expect pass "size: below the limit" check_size 115200 131072
  expect pass "size: at the limit" check_size 131072 131072
  expect fail "size: one byte over" check_size 131073 131072
  expect fail "size: not a number" check_size "" 131072
  [ $bad -eq 0 ] && echo "selftest: every check passes its good case and fails its bad ones"
  return $bad
}

check=${1:-}
if [ "$check" = selftest ]; then
  selftest
  exit
fi
scr=${2:-}
[ -n "$scr" ] || { echo "SKIP: no saver built (BLC_SCR is empty)"; exit 77; }
[ -f "$scr" ] || { fail "$scr does not exist"; exit 1; }
case "$check" in
  imports) "$objdump" -p "$scr" | check_imports ;;
  name) "$windres" -i "$scr" -O rc | check_name "$3" ;;
  version) "$windres" -i "$scr" -O rc | check_version "$3" ;;
  manifest) "$windres" -i "$scr" -O rc | check_manifest ;;
  file) "$objdump" -p "$scr" | check_file "$scr" ;;
  size) check_size "$(stat -c %s "$scr")" "$3" ;;
  *) echo "usage: $0 imports|name|version|manifest|file|size SCR [EXPECTED] | selftest" >&2; exit 2 ;;
esac
