#!/bin/sh
# g++ -wrapper LLD: runs g++'s steps unchanged except the link, which goes to
# lld with the same arguments (less GNU ld's plugin ones). Unlike GNU ld for
# PE, lld drops unused functions together with their unwind tables.
lld=$1
program=$2
shift 2
[ "${program##*/}" = collect2 ] || exec "$program" "$@"
skip=
for argument do
  shift
  if [ -n "$skip" ]; then
    skip=
    continue
  fi
  case $argument in
    -plugin) skip=1 ;;
    -plugin-opt=*) ;;
    *) set -- "$@" "$argument" ;;
  esac
done
exec "$lld" "$@"
