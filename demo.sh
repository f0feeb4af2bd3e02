#!/usr/bin/env bash
# Builds agecut and runs it on a demo directory made here and now, under
# build-demo/demo: files of several ages, a read-only one, a subdirectory and a
# link. Never touches anything else.
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B build-demo -DAGECUT_TESTS=OFF >/dev/null
cmake --build build-demo -j"$(nproc)" >/dev/null

demo=build-demo/demo
rm -rf "$demo"
mkdir -p "$demo"
for age in 0 1 7 29 30 31 90 365 4000; do
  touch -d "$age days ago" "$demo/report-$age-days.log"
done
touch -d "100 days ago" "$demo/.hidden-cache" "$demo/kept-read-only.txt"
chmod 444 "$demo/kept-read-only.txt"
mkdir "$demo/old-subdirectory" && touch -d "100 days ago" "$demo/old-subdirectory"
ln -s report-0-days.log "$demo/link-to-young" && touch -h -d "100 days ago" "$demo/link-to-young"

echo "Before:"; ls -la --time-style=+%Y-%m-%d "$demo" | tail -n +2
echo
echo "\$ agecut-os2 /D:30 /L '*.log'     (in $demo: list, delete nothing)"
(cd "$demo" && ../agecut-os2 /D:30 /L '*.log')
echo "\$ agecut-os2 /D:30 /V     (in $demo)"
(cd "$demo" && ../agecut-os2 /D:30 /V)
echo "After:"; ls -A "$demo"
