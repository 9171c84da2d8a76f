#!/usr/bin/env bash
# Every path, file name, code name and test name written in `backticks` in the
# given documents must exist in the tree: docs that point into the code stay
# true when the code is renamed. Fenced blocks are examples and are not
# checked, nor are build outputs (build/, dist/, or a file or program the
# build or the scripts name), which a clean clone lacks, addresses, placeholders
# in capitals (DIR/logs), and the names of other systems that external-names.txt
# lists (a Windows call, a D-Bus method, a file of another program).
# Usage: check_doc_names.sh ROOT DOC...
set -euo pipefail
root=$1
shift

# The files that code names are looked up in (not this check and its fixture,
# which spell stale names on purpose).
mapfile -t sources < <(cd "$root" && find . \( -path ./build -o -path ./dist -o -path ./.git -o -path ./tests/docs \) -prune \
  -o -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.in' -o -name '*.cmake' \
  -o -name CMakeLists.txt -o -name '*.sh' -o -name '*.xml' -o -name '*.py' \) -print)
mapfile -t external < <(sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' \
  "$(dirname "$0")/external-names.txt")
is_external() {
  local name
  for name in "${external[@]}"; do [ "$1" = "$name" ] && return 0; done
  return 1
}
# A name the build or a script spells (a target, a built file) is a build output.
is_built() { (cd "$root" && grep -qwF -- "$1" "${sources[@]}"); }

failures=0
fail() {
  echo "$1: $2" >&2
  failures=$((failures + 1))
}

is_path() { [[ $1 == */* || $1 =~ \.(h|cpp|sh|md|txt|cmake|xml|in|rc|scr|bmp|cur|png|json)$ ]]; }

check_path() {
  local doc=$1 name=${2#./}
  name=${name%/}
  is_external "$name" && return 0
  if [[ $name =~ ^\.[a-z0-9]+$ || $name =~ ^[A-Z]+/ ]]; then
    return 0  # a file name's ending (.scr), or a placeholder folder (DIR/logs)
  fi
  if [[ $name == */* ]]; then
    # A built program under its build folder: wayland/hack_sway_e2e_tests.
    [[ ! -e $root/$name ]] && is_built "${name##*/}" && return 0
    # A glob names files that must match at least once.
    compgen -G "$root/$name" >/dev/null || fail "$doc" "no path $name"
  elif [ -z "$(find "$root" \( -path "$root/build" -o -path "$root/dist" -o -path "$root/.git" \) \
      -prune -o -name "$name" -print -quit)" ] && ! is_built "$name"; then
    fail "$doc" "no file named $name"
  fi
}

# Suite.Name or Prefix/Suite.Name as gtest spells it: TEST(Suite, Name) and
# INSTANTIATE_TEST_SUITE_P(Prefix, Suite, ...).
check_test_name() {
  local doc=$1 name=$2 prefix="" suite test
  if [[ $name == */* ]]; then
    prefix=${name%%/*}
    name=${name#*/}
  fi
  suite=${name%%.*}
  test=${name#*.}
  if [ "$test" = '*' ]; then
    # Every test of a suite: Suite.*
    (cd "$root" && grep -qE -- "\b$suite, [A-Za-z0-9_]+\)" "${sources[@]}") || fail "$doc" "no suite $suite"
  else
    (cd "$root" && grep -qE -- "\b$suite, $test\)" "${sources[@]}") ||
      fail "$doc" "no test $suite.$test"
  fi
  if [ -n "$prefix" ]; then
    (cd "$root" && grep -qE -- "\b$prefix, $suite\b" "${sources[@]}") ||
      fail "$doc" "no instantiation $prefix/$suite"
  fi
}

# A ctest name given in a suite's CMakeLists.txt: layers.includes.
check_ctest_name() {
  local doc=$1 name=$2
  (cd "$root" && grep -qF -- "NAME $name " tests/*/CMakeLists.txt) || fail "$doc" "no ctest $name"
}

is_output() { [[ $1 == build/* || $1 == ./build/* || $1 == dist/* || $1 == ./dist/* ]]; }

check_code_name() {
  local doc=$1 name=$2 part
  is_external "${name%()}" && return 0
  # Each part of a qualified name must be in the code as a whole word.
  for part in ${name//::/ }; do
    part=${part%()}
    (cd "$root" && grep -qwF -- "$part" "${sources[@]}") || fail "$doc" "no code name $part (in $name)"
  done
}

for doc in "$@"; do
  [ -f "$doc" ] || { fail "$doc" "missing"; continue; }
  # Inline code spans outside fenced blocks, one a line.
  while IFS= read -r span; do
    if [[ $span == *' '* ]]; then
      # A command line: the words that are repository paths.
      for word in $span; do
        word=${word#[\'\"]}
        [[ $word == */* && $word != -* && $word != *=* && $word != /* && $word != '~'* &&
          $word != *'$'* && $word != *://* ]] && ! is_output "$word" && check_path "$doc" "$word"
      done
    elif [[ $span == -* || $span == *=* || $span == /* || $span == '~'* || $span == *'$'* ||
      $span == *'"'* || $span == *://* || $span == *'<'* ]] || is_output "$span"; then
      :  # an option, a setting, a system or home path, a variable, an address, markup, a build output
    elif [[ $span =~ ^([A-Za-z0-9_]+/)?[A-Z][A-Za-z0-9_]*\.([A-Z][A-Za-z0-9_]*|\*)$ ]]; then
      check_test_name "$doc" "$span"
    elif [[ $span =~ ^[a-z][a-z0-9_]*\.[A-Za-z][A-Za-z0-9_.]*$ && -d $root/tests/${span%%.*} ]]; then
      check_ctest_name "$doc" "$span"
    elif is_path "$span"; then
      check_path "$doc" "$span"
    elif [[ $span =~ ^[A-Za-z_][A-Za-z0-9_:]*(\(\))?$ && ( $span =~ [A-Z] || $span == *::* ) ]]; then
      check_code_name "$doc" "$span"
    fi
  done < <(awk '/^[[:space:]]*```/ { fenced = !fenced; next }
                !fenced { line = $0
                  while (match(line, /`[^`]+`/)) {
                    print substr(line, RSTART + 1, RLENGTH - 2)
                    line = substr(line, RSTART + RLENGTH)
                  } }' "$doc")
done

if [ "$failures" -gt 0 ]; then
  echo "$failures name(s) in the documents do not exist in the tree" >&2
  exit 1
fi
echo "Every name in $# document(s) exists in the tree."
