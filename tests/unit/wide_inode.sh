#!/usr/bin/env bash
# Runs wide_inode_tests with a chime file whose inode number needs 64 bits:
#   wide_inode.sh [EMULATOR...] PROGRAM
# The folder is an overlay file system, in a mount namespace of its own, whose
# lower layer is a tmpfs apart from its upper one: overlayfs (xino) then puts
# the layer's number in the high bits of its files' inode numbers. Exits 77,
# which ctest counts as skipped, where no such overlay can be made (user
# namespaces are refused inside a chroot, and a build root may lack mount).
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 [EMULATOR...] PROGRAM" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lower" "$work/upper" "$work/wide"
namespace=(unshare --mount)
[ "$(id -u)" -eq 0 ] || namespace=(unshare --user --map-root-user --mount)

# Inside the namespace: the layers, the chime file (8-bit mono at 8000 Hz,
# four samples), a check that the fixture shows the case, then the program.
inside='set -eu
work=$1
shift
mount -t tmpfs tmpfs "$work/lower" && mount -t tmpfs tmpfs "$work/upper" || exit 77
mkdir "$work/upper/data" "$work/upper/work"
printf "RIFF\050\0\0\0WAVEfmt \020\0\0\0\001\0\001\0\100\037\0\0\100\037\0\0\001\0\010\0data\004\0\0\0\200\200\200\200" \
  >"$work/lower/hour.wav"
mount -t overlay overlay -o "lowerdir=$work/lower,upperdir=$work/upper/data,workdir=$work/upper/work,xino=on" \
  "$work/wide" || exit 77
inode=$(stat -c %i "$work/wide/hour.wav")
# Compared by length first: test(1) takes no number past 2^63.
if [ ${#inode} -lt 10 ] || { [ ${#inode} -eq 10 ] && [ "$inode" -le 4294967295 ]; }; then
  echo "wide_inode.sh: the overlay gives inode number $inode, which fits in 32 bits" >&2
  exit 77
fi
BLC_WIDE_INODE_DIR=$work/wide exec "$@"'
status=0
if ! command -v mount >/dev/null || ! "${namespace[@]}" true 2>/dev/null; then
  echo "wide_inode.sh: no mount namespace here (${namespace[*]}); skipped" >&2
  exit 77
fi
"${namespace[@]}" /bin/sh -c "$inside" wide_inode "$work" "$@" || status=$?
[ $status -ne 77 ] || echo "wide_inode.sh: no overlay with 64-bit inode numbers here; skipped" >&2
exit $status
