#!/usr/bin/env python3
"""agecut.exe's speed under wine: wine_bench.py --programs DIR [options].

Each round makes FILES old empty files afresh for each of three runs, in
turn: agecut.exe /D:30, agecut.exe /D:30 /V (both delete every file,
their output into a file outside the directory) and wine's
`cmd /c del /q *.*`, the floor (wine's own del, which deletes hidden and
system files too). The runs of a round are interleaved, so a slower moment
of the machine weighs on all three; the wine prefix's server is kept
running, so each run is a warm start. Given: the median over the rounds of
each time, and of each program's ratio to del's time in the same round.
The cold and the warm start of agecut.exe (/L in an empty directory,
with no server running and with one) are measured once first. Where wine
or agecut.exe is missing it says so and does nothing."""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "win32"))
from wine import Wine  # noqa: E402

OLD = time.time() - 400 * 86400


def fill(directory, count):
    for i in range(count):
        path = os.path.join(directory, f"f{i:05}.txt")
        open(path, "wb").close()
        os.utime(path, (OLD, OLD))


def timed(command, cwd, env, log):
    start = time.perf_counter()
    with open(log, "wb") as output:
        subprocess.run(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=output,
                       stderr=subprocess.DEVNULL, timeout=600, check=False)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--programs", required=True)
    parser.add_argument("--files", type=int, nargs="+", default=[1000, 5000])
    parser.add_argument("--rounds", type=int, default=5)
    arguments = parser.parse_args()
    why = Wine.missing()
    wine = Wine(os.path.abspath(arguments.programs))
    agecut = wine.program("agecut.exe")
    if not why and not os.path.exists(agecut):
        why = f"{agecut} is not built (mingw-w64 missing?)"
    if why:
        print(f"skipped: {why}")
        return 0
    with tempfile.TemporaryDirectory(prefix="agecut-wine-bench-") as scratch:
        log = os.path.join(scratch, "log.txt")
        empty = os.path.join(scratch, "empty")
        os.mkdir(empty)
        subprocess.run(["wineserver", "-k"], env=wine.env, capture_output=True, timeout=60, check=False)
        time.sleep(1)
        cold = timed(["wine", agecut, "/L"], empty, wine.env, log)
        warm = statistics.median(timed(["wine", agecut, "/L"], empty, wine.env, log) for _ in range(5))
        print(f"start: cold {cold * 1000:.0f} ms, warm {warm * 1000:.0f} ms (median of 5)")
        wine.start()
        try:
            runs = {
                "agecut.exe /D:30": ["wine", agecut, "/D:30"],
                "agecut.exe /D:30 /V": ["wine", agecut, "/D:30", "/V"],
                "cmd /c del /q *.*": ["wine", "cmd", "/c", "del", "/q", "*.*"],
            }
            for count in arguments.files:
                times = {name: [] for name in runs}
                for round_number in range(arguments.rounds):
                    for index, (name, command) in enumerate(runs.items()):
                        directory = os.path.join(scratch, f"r{count}-{round_number}-{index}")
                        os.mkdir(directory)
                        fill(directory, count)
                        times[name].append(timed(command, directory, wine.env, log))
                        if os.listdir(directory):
                            print(f"{name} left {len(os.listdir(directory))} files")
                            return 1
                floor = times["cmd /c del /q *.*"]
                for name in runs:
                    ratio = statistics.median(t / f for t, f in zip(times[name], floor))
                    print(f"{count} files, {name}: {statistics.median(times[name]) * 1000:.0f} ms, "
                          f"{ratio:.2f}x del")
        finally:
            wine.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
