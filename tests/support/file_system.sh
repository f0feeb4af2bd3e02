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
# file system of BASE), fusefat and exfat-fuse (FUSE servers on a loop image:
# neither moves without replacing nor makes hard links; fusefat's move also
# resets the date).
set -u

# A FUSE server mounts in the background: waited for, up to 5 s.
wait_mounted() {
  local tries
  for tries in $(seq 50); do
    mountpoint -q "$1" && return 0
    sleep 0.1
  done
  return 1
}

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
    fusefat)
      command -v fusefat >/dev/null && command -v mkfs.vfat >/dev/null &&
        truncate -s 64M "$base/image" && mkfs.vfat "$base/image" >/dev/null 2>&1 &&
        fusefat -o rw+ "$base/image" "$base/mount" >/dev/null 2>&1 && wait_mounted "$base/mount" &&
        echo "$base/mount" ;;
    exfat-fuse)
      command -v mount.exfat-fuse >/dev/null && command -v mkfs.exfat >/dev/null &&
        truncate -s 64M "$base/image" && mkfs.exfat "$base/image" >/dev/null 2>&1 &&
        losetup -f --show "$base/image" >"$base/loop" &&
        mount.exfat-fuse "$(cat "$base/loop")" "$base/mount" >/dev/null 2>&1 && wait_mounted "$base/mount" &&
        echo "$base/mount" ;;
    *) echo "unknown kind $kind" >&2; return 2 ;;
  esac
}

unmount_all() {
  local base=$1
  umount -l "$base/mount" 2>/dev/null
  umount -l "$base/layers" 2>/dev/null
  if [ -f "$base/loop" ]; then
    losetup -d "$(cat "$base/loop")" 2>/dev/null
    rm -f "$base/loop"
  fi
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
