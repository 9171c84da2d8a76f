#!/usr/bin/env bash
# The program as the software centres see it, in an installed tree (a
# DESTDIR install or the unpacked package): check_appstream.sh ROOT SOURCE VERSION
#   ROOT holds usr/; SOURCE is the source tree (its CMakeLists.txt names the
#   website, its docs/ the screenshots). The component's ID is the website's
#   domain reversed with the program's name; its metainfo, launcher and icons
#   are named after it. appstreamcli validate --pedantic and validate-tree pass
#   with no issue but the explained ones below; the launcher validates with no
#   word and opens the window of its own; the icons are in the hicolor theme
#   at their sizes; the release is VERSION; each screenshot is a docs/*.png of
#   the size it says, under the website; appstreamcli compose over ROOT gives
#   the component with its 64 and 128 pixel icons, and the SVG alone renders
#   what the PNGs show.
# check_appstream.sh selftest ROOT SOURCE VERSION: copies of ROOT broken on
#   purpose each fail with the fault's message.
set -uo pipefail

# Issues the validators report that are no fault of the metainfo:
# - cid-maybe-not-rdns: the website is on .example, a domain the validator's
#   list of top-level domains cannot know;
# - unknown-tag developer: Debian 12's AppStream 0.16 predates <developer>,
#   which 1.0 and later want (they call <developer_name> deprecated).
explained=(cid-maybe-not-rdns "unknown-tag developer")

fail() { echo "FAIL: $*" >&2; bad=1; }

# The validator's issues, one "tag detail" a line, that are not explained.
unexplained() {
  local line tag known
  while read -r line; do
    [[ $line =~ ^[EWIP]:\ [^:]+:[0-9~]*:\ (.*)$ ]] || continue
    tag=${BASH_REMATCH[1]}
    known=""
    for reason in "${explained[@]}"; do
      [[ "$tag" == "$reason" || "$tag" == "$reason "* ]] && known=1
    done
    [ -n "$known" ] || echo "$tag"
  done
}

check() {
  local root=$1 source=$2 version=$3
  bad=0
  local website host id
  website=$(sed -n 's/^set(BLC_WEBSITE "\([^"]*\)".*/\1/p' "$source/CMakeLists.txt")
  host=$(sed -E 's#^[a-z]+://([^/:]+).*#\1#' <<<"$website" | tr 'A-Z' 'a-z')
  id=$(awk -F. '{for (i = NF; i > 0; i--) printf "%s.", $i}' <<<"$host")binaryledclock
  local metainfo=$root/usr/share/metainfo/$id.metainfo.xml
  local launcher=$root/usr/share/applications/$id.desktop
  [ -f "$metainfo" ] || { fail "no metainfo at $metainfo: $(ls "$root/usr/share/metainfo" 2>&1)"; return; }

  # The validators, with the explained issues left out.
  local report left
  report=$(appstreamcli validate --pedantic --no-net --no-color "$metainfo" 2>&1) ||
    fail "appstreamcli validate --pedantic fails:
$report"
  left=$(unexplained <<<"$report")
  [ -z "$left" ] || fail "appstreamcli validate --pedantic: $left"
  report=$(appstreamcli validate-tree --pedantic --no-net --no-color "$root" 2>&1) ||
    fail "appstreamcli validate-tree fails:
$report"
  left=$(sed 's/^ *//' <<<"$report" | unexplained)
  [ -z "$left" ] || fail "appstreamcli validate-tree: $left"

  # What the metainfo says, as the centres read it.
  value() { xmllint --xpath "$1" "$metainfo" 2>/dev/null; }
  [ "$(value 'string(/component/@type)')" = desktop-application ] ||
    fail "the component's type is $(value 'string(/component/@type)')"
  [ "$(value 'string(/component/id)')" = "$id" ] ||
    fail "the component's ID is $(value 'string(/component/id)'), not $id (the website's domain reversed)"
  [ "$(value 'string(/component/launchable[@type="desktop-id"])')" = "$id.desktop" ] ||
    fail "the launchable is $(value 'string(/component/launchable)')"
  [ "$(value 'string(/component/releases/release[1]/@version)')" = "$version" ] ||
    fail "the newest release is $(value 'string(/component/releases/release[1]/@version)'), not $version"
  [[ "$(value 'string(/component/releases/release[1]/@date)')" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] ||
    fail "the release $version has no date"
  [ "$(value 'string(/component/url[@type="homepage"])')" = "$website" ] ||
    fail "the homepage is $(value 'string(/component/url[@type="homepage"])'), not $website"
  [ "$(value 'count(/component/content_rating[@type="oars-1.1"])')" = 1 ] || fail "no OARS content rating"
  local binary
  for binary in $(value '/component/provides/binary/text()'); do
    [ -e "$root/usr/bin/$binary" ] || fail "it provides $binary, which is not in usr/bin"
  done
  local count url name size
  count=$(value 'count(/component/screenshots/screenshot/image)')
  [ "${count:-0}" -ge 1 ] || fail "no screenshots"
  for ((i = 1; i <= ${count:-0}; i++)); do
    url=$(value "string((/component/screenshots/screenshot/image)[$i])")
    name=${url#"${website}screenshots/"}
    if [ "$name" = "$url" ] || [ ! -f "$source/docs/$name" ]; then
      fail "the screenshot $url is no ${website}screenshots/ of a docs/*.png"
      continue
    fi
    size=$(identify -format '%wx%h' "$source/docs/$name")
    [ "$size" = "$(value "string((/component/screenshots/screenshot/image)[$i]/@width)")x$(value "string((/component/screenshots/screenshot/image)[$i]/@height)")" ] ||
      fail "the screenshot $name is $size, not the size the metainfo gives"
  done

  # The launcher: valid without a word, the window of its own from the PATH.
  if [ ! -f "$launcher" ]; then
    fail "no launcher at $launcher"
  else
    report=$(desktop-file-validate "$launcher" 2>&1)
    [ -z "$report" ] || fail "desktop-file-validate: $report"
    key() { sed -n "s/^$1=//p" "$launcher"; }
    [ "$(key Exec)" = binaryledclock ] || fail "the launcher runs $(key Exec), not the window of its own"
    [ -e "$root/usr/bin/$(key Exec)" ] || fail "the launcher's program is not in usr/bin"
    [ "$(key Icon)" = "$id" ] || fail "the launcher's icon is $(key Icon)"
    grep -Eq '^(NoDisplay|Hidden)=true' "$launcher" && fail "the launcher hides itself"
  fi

  # The icon theme's files, each at its folder's size.
  local icons=$root/usr/share/icons/hicolor png pngs=0
  xmllint --noout "$icons/scalable/apps/$id.svg" 2>/dev/null || fail "no SVG icon at $icons/scalable/apps/$id.svg"
  for png in "$icons"/*x*/apps/"$id".png; do
    [ -f "$png" ] || continue
    size=$(basename "$(dirname "$(dirname "$png")")")
    [ "$(identify -format '%wx%h' "$png" 2>/dev/null)" = "$size" ] || fail "$png is not $size"
    [ "${size%x*}" -ge 64 ] && pngs=$((pngs + 1))
  done
  [ $pngs -ge 1 ] || fail "no PNG icon of 64 pixels or more"

  # What a distribution's catalogue would hold: the component and its icons.
  local work
  work=$(mktemp -d)
  compose "$root" "$work/catalog" "$id" || fail "appstreamcli compose gives no component with its icons:
$(cat "$work/catalog/report" 2>/dev/null)"
  # The SVG alone (as a desk scales it) shows what the PNGs show.
  mkdir -p "$work/svg"
  cp -a "$root/usr" "$work/svg/"
  rm -rf "$work"/svg/usr/share/icons/hicolor/*x*
  if compose "$work/svg" "$work/svg-catalog" "$id"; then
    local ours=$icons/128x128/apps/$id.png rendered
    rendered=$(find "$work/svg-catalog" -path '*/128x128/*' -name "$id.png" | head -1)
    if [ -f "$ours" ] && [ -n "$rendered" ]; then
      local difference
      convert "$ours" -background black -flatten "$work/ours.png"
      convert "$rendered" -background black -flatten "$work/rendered.png"
      difference=$(compare -metric RMSE "$work/ours.png" "$work/rendered.png" null: 2>&1 |
        sed 's/.*(\(.*\))/\1/')
      awk -v d="$difference" 'BEGIN {exit !(d < 0.05)}' ||
        fail "the SVG icon renders otherwise than the PNG (RMSE $difference)"
    fi
  else
    fail "appstreamcli compose takes no icon from the SVG alone:
$(cat "$work/svg-catalog/report" 2>/dev/null)"
  fi
  rm -rf "$work"
}

# Composes ROOT into OUT; true when the catalogue holds ID with cached icons
# of 64 and 128 pixels whose files exist.
compose() {
  local root=$1 out=$2 id=$3 format=()
  mkdir -p "$out"
  # From AppStream 1.1 the icons are JPEG XL unless told otherwise.
  appstreamcli compose --help 2>&1 | grep -q -- '--image-format' && format=(--image-format=png)
  appstreamcli compose --no-net --no-color --print-report=full "${format[@]}" \
    --result-root="$out/result" --origin=binaryledclock "$root" >"$out/report" 2>&1 || return 1
  local catalog
  catalog=$(find "$out/result" -name 'binaryledclock.xml.gz' | head -1)
  [ -n "$catalog" ] || return 1
  zcat "$catalog" >"$out/catalog.xml"
  [ "$(xmllint --xpath "string(//component[id='$id']/id)" "$out/catalog.xml" 2>/dev/null)" = "$id" ] ||
    return 1
  local size file
  for size in 64 128; do
    file=$(xmllint --xpath "string(//component[id='$id']/icon[@type='cached'][@width='$size'][not(@scale)])" \
      "$out/catalog.xml" 2>/dev/null)
    [ -n "$file" ] && [ -n "$(find "$out/result" -path "*/${size}x${size}/*" -name "$file")" ] || return 1
  done
}

if [ "${1:-}" = selftest ]; then
  shift
  root=$1 source=$2 version=$3
  good=$(mktemp -d)
  trap 'rm -rf "$good"' EXIT
  id=$(basename "$(ls "$root"/usr/share/metainfo/*.metainfo.xml)" .metainfo.xml)
  # Each fault, made on a copy of the tree, and the message it must give.
  faults=(
    "sed -i 's/^Exec=.*/Exec=binaryledclock --root/' usr/share/applications/$id.desktop|not the window of its own"
    "sed -i 's/version=\"$version\"/version=\"0.9\"/' usr/share/metainfo/$id.metainfo.xml|the newest release is 0.9"
    "sed -i 's#screenshots/screenshot-linux.png#screenshots/gone.png#' usr/share/metainfo/$id.metainfo.xml|gone.png is no"
    "sed -i 's#</summary>#.</summary>#' usr/share/metainfo/$id.metainfo.xml|appstreamcli validate --pedantic: summary"
    "rm -r usr/share/icons|appstreamcli compose gives no component"
    "sed -i 's/fill=\"url(#lit-disc)\"/fill=\"#0000ff\"/' usr/share/icons/hicolor/scalable/apps/$id.svg|renders otherwise"
  )
  failed=0
  for entry in "${faults[@]}"; do
    make=${entry%|*} says=${entry##*|}
    rm -rf "$good/copy"
    mkdir -p "$good/copy"
    cp -a "$root/usr" "$good/copy/"
    (cd "$good/copy" && eval "$make")
    said=$( (check "$good/copy" "$source" "$version"; exit $bad) 2>&1) && {
      echo "FAIL: selftest: passed after: $make" >&2
      failed=1
      continue
    }
    grep -qF -- "$says" <<<"$said" ||
      { echo "FAIL: selftest: after $make, not \"$says\" but:
$said" >&2; failed=1; }
  done
  [ $failed -eq 0 ] && echo "appstream selftest: ${#faults[@]} faults each caught"
  exit $failed
fi

check "$1" "$2" "$3"
[ $bad -eq 0 ] && echo "appstream: $(basename "$1"): metainfo and tree validate, launcher, icons, screenshots, compose with icons, the SVG as the PNG"
exit $bad
