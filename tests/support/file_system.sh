#!/usr/bin/env bash
# File systems of several kinds for the tests, mounted inside a directory of
# the tests' own. Needs root, and loop devices for btrfs and xfs.
#
#   file_system.sh mount KIND BASE      mounts KIND under BASE (an empty
#                                       directory); prints the directory to
#                                       work in; exit 77 when it cannot
#   file_system.sh unmount BASE         undoes what mount did under BASE
#   file_system.sh run KIND BASE COMMAND...
#                                       runs COMMAND with AGECUT_TEST_TMP on
#                                       KIND; exit 77 (skipped) when KIND
#                                       cannot be mounted here
#
# KIND: btrfs (in a subvolume, whose device number differs from the file
# system's), xfs, tmpfs, overlay (upper layer on a tmpfs, lower layer on the
# file system of BASE).
set -u

mount_kind() {
  local kind=$1 base=$2
  mkdir -p "$base/mount" || return 77
  case "$kind" in
    btrfs)
      truncate -s 160M "$base/image" && mkfs.btrfs -q -f "$base/image" >/dev/null 2>&1 &&
        mount -o loop "$base/image" "$base/mount" && btrfs subvolume create "$base/mount/work" >/dev/null &&
        echo "$base/mount/work" ;;
    xfs)
      truncate -s 320M "$base/image" && mkfs.xfs -q -f "$base/image" >/dev/null 2>&1 &&
        mount -o loop "$base/image" "$base/mount" && echo "$base/mount" ;;
    tmpfs)
      mount -t tmpfs -o size=512M agecut-test "$base/mount" && echo "$base/mount" ;;
    overlay)
      mkdir -p "$base/lower" "$base/layers" && mount -t tmpfs -o size=512M agecut-test "$base/layers" &&
        mkdir -p "$base/layers/upper" "$base/layers/work" &&
        mount -t overlay overlay \
          -o "lowerdir=$base/lower,upperdir=$base/layers/upper,workdir=$base/layers/work" "$base/mount" &&
        echo "$base/mount" ;;
    *) echo "unknown kind $kind" >&2; return 2 ;;
  esac
}

unmount_all() {
  local base=$1
  umount -l "$base/mount" 2>/dev/null
  umount -l "$base/layers" 2>/dev/null
  rm -rf "$base/image"
  return 0
}

case "${1:-}" in
  mount)
    where=$(mount_kind "$2" "$3" 2>/dev/null) || { unmount_all "$3"; exit 77; }
    echo "$where" ;;
  unmount)
    unmount_all "$2" ;;
  run)
    kind=$2 base=$3
    shift 3
    rm -rf "$base" && mkdir -p "$base"
    where=$(mount_kind "$kind" "$base" 2>/dev/null) || {
      unmount_all "$base"
      echo "skipped: $kind cannot be mounted here"
      exit 77
    }
    AGECUT_TEST_TMP=$where "$@"
    status=$?
    unmount_all "$base"
    rm -rf "$base"
    exit $status ;;
  *)
    echo "usage: file_system.sh mount KIND BASE | unmount BASE | run KIND BASE COMMAND..." >&2
    exit 2 ;;
esac
