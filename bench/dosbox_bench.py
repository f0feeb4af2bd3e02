#!/usr/bin/env python3
"""AGECUT.COM's speed in DOSBox: dosbox_bench.py --programs DIR [options].

Each round makes a fresh host folder of FILES old files three times and
runs one DOSBox session on each, in turn: an empty session (DOSBox started
and ended, the batch does nothing), AGECUT.COM /D:30 (it deletes every
file), and DOS's own DEL *.* (DOSBox's native command: the floor). The
sessions of a round are interleaved, so a slower moment of the machine
weighs on all three. The program's time is its session's minus the empty
one's; per round it is given per file and as a ratio to DEL's. DOSBox runs
its emulated processor at a fixed number of cycles per millisecond of real
time, so wall time is emulated time; both speeds asked for are measured
(3000, DOSBox's real-mode default, and 30000)."""

import argparse
import datetime
import os
import statistics
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "dos"))
import dosbox  # noqa: E402
import fixtures  # noqa: E402


def fresh_folder(root, count):
    folder = tempfile.mkdtemp(dir=root)
    when = fixtures.local_time(100)
    for i in range(count):
        fixtures.make_file(os.path.join(folder, f"F{i:05}.DAT"), when)
    return folder


def session_seconds(arguments, folder, commands, cycles):
    session = dosbox.Session(mounts=[dosbox.Mount("C", folder)], commands=commands, cycles=cycles, deadline=300)
    start = time.monotonic()
    outcome = dosbox.run(session, arguments.programs, arguments.dosbox)
    seconds = time.monotonic() - start
    if outcome.timed_out:
        raise SystemExit("DOSBox did not finish in time")
    left = len(os.listdir(folder))
    return seconds, left


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--programs", required=True, help="the folder of AGECUT.COM, KEYS.COM and SCREEN.COM")
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("--files", type=int, default=500)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cycles", nargs="+", default=["3000", "30000"])
    arguments = parser.parse_args()
    fixtures.use_time_zone()
    kinds = {"empty": [], "agecut": ["T:\\AGECUT.COM /D:30"], "del": ["del *.*"]}
    print(f"AGECUT.COM in DOSBox, {arguments.files} old files on a host folder, "
          f"{datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC")
    with tempfile.TemporaryDirectory(prefix="agecut-dosbox-bench-") as root:
        for cycles in arguments.cycles:
            print(f"\ncycles=fixed {cycles}")
            print("round  empty s  agecut s  del s  agecut ms/file  del ms/file  agecut/del")
            per_file, ratios = [], []
            for number in range(1, arguments.rounds + 1):
                seconds = {}
                for kind, commands in kinds.items():
                    folder = fresh_folder(root, arguments.files)
                    seconds[kind], left = session_seconds(arguments, folder, commands, f"fixed {cycles}")
                    if kind != "empty" and left != 0:
                        raise SystemExit(f"{kind} left {left} files")
                agecut = seconds["agecut"] - seconds["empty"]
                deleting = seconds["del"] - seconds["empty"]
                per_file.append(1000 * agecut / arguments.files)
                ratios.append(agecut / deleting if deleting > 0 else float("inf"))
                print(f"{number:5}  {seconds['empty']:7.2f}  {seconds['agecut']:8.2f}  {seconds['del']:5.2f}"
                      f"  {per_file[-1]:14.3f}  {1000 * deleting / arguments.files:11.3f}  {ratios[-1]:10.2f}")
            print(f"median {statistics.median(per_file):.3f} ms a file, {statistics.median(ratios):.2f} x DEL")
    return 0


if __name__ == "__main__":
    sys.exit(main())
