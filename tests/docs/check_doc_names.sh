#!/usr/bin/env bash
# Every path, file name, code name and test name written in `backticks` in the
# given documents must exist in the tree: docs that point into the code stay
# true when the code is renamed. Fenced blocks are examples and are not
# checked, nor are build outputs (build/, dist/), which a clean clone lacks.
# Usage: check_doc_names.sh ROOT DOC...
set -euo pipefail
root=$1
shift

# The files that code names are looked up in (not this check and its fixture,
# which spell stale names on purpose).
mapfile -t sources < <(cd "$root" && find . \( -path ./build -o -path ./dist -o -path ./.git -o -path ./tests/docs \) -prune \
  -o -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.in' -o -name '*.cmake' \
  -o -name CMakeLists.txt -o -name '*.sh' -o -name '*.xml' \) -print)

failures=0
fail() {
  echo "$1: $2" >&2
  failures=$((failures + 1))
}

is_path() { [[ $1 == */* || $1 =~ \.(h|cpp|sh|md|txt|cmake|xml|in|rc|scr|bmp|cur|png|json)$ ]]; }

check_path() {
  local doc=$1 name=${2#./}
  name=${name%/}
  if [[ $name == */* ]]; then
    # A glob names files that must match at least once.
    compgen -G "$root/$name" >/dev/null || fail "$doc" "no path $name"
  elif [ -z "$(find "$root" \( -path "$root/build" -o -path "$root/dist" -o -path "$root/.git" \) \
      -prune -o -name "$name" -print -quit)" ]; then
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
  (cd "$root" && grep -qE -- "\b$suite, $test\)" "${sources[@]}") ||
    fail "$doc" "no test $suite.$test"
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
        [[ $word == */* && $word != -* && $word != *=* && $word != /* && $word != '~'* &&
          $word != *'$'* ]] && ! is_output "$word" && check_path "$doc" "$word"
      done
    elif [[ $span == -* || $span == *=* || $span == /* || $span == '~'* || $span == *'$'* ||
      $span == *'"'* ]] || is_output "$span"; then
      :  # an option, a setting, a system or home path, a variable, a build output
    elif [[ $span =~ ^([A-Za-z0-9_]+/)?[A-Z][A-Za-z0-9_]*\.[A-Z][A-Za-z0-9_]*$ ]]; then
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
