#!/usr/bin/env bash
# Builds agecut optimised and measures it against find at 1,000, 10,000,
# 100,000 and 1,000,000 files (or the sizes given), 3 rounds each (PAIRS=n for
# more; CORE=1 for only the rows against find and the report's cost, as
# for the largest sizes). Fixtures go into build-bench/work, on the file system of the build
# directory; FS="ext4 ext4-mem xfs btrfs tmpfs" (any of them, "here" for the
# build directory's) runs the same on each of those file systems instead,
# each freshly made on a loop image (or a tmpfs) under build-bench/mnt-KIND:
# that needs root, and a kind that cannot be mounted is left out with a word.
# ext4, xfs and btrfs are images of a file on the build directory's disk;
# ext4-mem is an ext4 image of a file in memory, on a tmpfs made for it
# under build-bench/store-ext4-mem, so that the disk plays no part. Images
# and that tmpfs go when the kind's runs end.
#   bash bench/run.sh [SIZE...]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DAGECUT_TESTS=OFF -DAGECUT_BENCH=ON >/dev/null
cmake --build build-bench -j"$(nproc)" >/dev/null
sizes=("$@")
[ "${#sizes[@]}" -gt 0 ] || sizes=(1000 10000 100000 1000000)
bench=("$PWD/build-bench/agecut_bench" "$PWD/build-bench/agecut-os2")
pairs=(--pairs "${PAIRS:-3}")
[ -z "${CORE:-}" ] || pairs+=(--core)  # CORE=1: only the rows against find and the report's cost
[ -n "${FS:-}" ] || exec "${bench[@]}" "$PWD/build-bench/work" "${pairs[@]}" "${sizes[@]}"

mnt= image= store=
unmount() {
  [ -z "$mnt" ] || umount "$mnt" 2>/dev/null || true
  [ -z "$image" ] || rm -f "$image"
  if [ -n "$store" ]; then
    # The loop device lets go of its image file a moment after the unmount.
    for _ in $(seq 50); do
      mountpoint -q "$store" || break
      umount "$store" 2>/dev/null || sleep 0.1
    done
    ! mountpoint -q "$store" || echo "$store is still mounted: unmount it by hand" >&2
  fi
  mnt= image= store=
}
trap unmount EXIT
status=0
for kind in $FS; do
  unmount
  mnt=$PWD/build-bench/mnt-$kind image=$PWD/build-bench/fs-$kind.img
  mkdir -p "$mnt"
  made=true
  case "$kind" in
    here) work=$PWD/build-bench/work ;;
    tmpfs) mount -t tmpfs -o size=4G,nr_inodes=4M agecut-bench "$mnt" 2>/dev/null || made=false ;;
    ext4 | ext4-mem | xfs | btrfs)
      size=8G
      if [ "$kind" = ext4-mem ]; then
        # Room for a million files: they fill some 0.35 GB of the tmpfs, the
        # inode tables of all 2,200,000 inodes 0.6 GB at most.
        store=$PWD/build-bench/store-$kind image=$store/fs.img size=4G
        mkdir -p "$store"
        mount -t tmpfs -o size=5G agecut-bench-store "$store" 2>/dev/null || made=false
      fi
      $made && truncate -s "$size" "$image"
      case "$kind" in
        ext4 | ext4-mem) $made && { mkfs.ext4 -q -F -N 2200000 "$image" >/dev/null 2>&1 || made=false; } ;;
        xfs) mkfs.xfs -q -f "$image" >/dev/null 2>&1 || made=false ;;
        btrfs) mkfs.btrfs -q -f "$image" >/dev/null 2>&1 || made=false ;;
      esac
      $made && { mount -o loop "$image" "$mnt" 2>/dev/null || made=false; } ;;
    *) echo "unknown file system $kind" >&2; exit 2 ;;
  esac
  if ! $made; then
    echo "$kind cannot be made here; left out" >&2
    continue
  fi
  [ "$kind" = here ] || work=$mnt/work
  echo "### $kind ($(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg))"
  "${bench[@]}" "$work" "${pairs[@]}" "${sizes[@]}" || status=1
done
exit $status
