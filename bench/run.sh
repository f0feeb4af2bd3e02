#!/usr/bin/env bash
# Builds agecut optimised and measures it against find at 10,000, 100,000
# and 1,000,000 files (or the sizes given), 3 pairs each. Fixtures go into
# build-bench/work, on the file system of the build directory.
#   bash bench/run.sh [SIZE...]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DAGECUT_TESTS=OFF -DAGECUT_BENCH=ON >/dev/null
cmake --build build-bench -j"$(nproc)" >/dev/null
sizes=("$@")
[ "${#sizes[@]}" -gt 0 ] || sizes=(10000 100000 1000000)
exec build-bench/agecut_bench "$PWD/build-bench/agecut-os2" "$PWD/build-bench/work" --pairs "${PAIRS:-3}" "${sizes[@]}"
