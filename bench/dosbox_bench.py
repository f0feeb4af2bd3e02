#!/usr/bin/env python3
"""AGECUT.COM's speed in DOSBox: dosbox_bench.py --programs DIR [options].

Each round makes a fresh disk of FILES old files three times and runs one
DOSBox session on each, in turn: an empty session (DOSBox started and
ended, the batch does nothing), AGECUT.COM /D:30 (it deletes every file),
and DOS's own DEL *.* (DOSBox's native command: the floor). The disk is a
host folder mounted as a drive, or a FAT floppy image with the files in a
subdirectory (DOSBox's own FAT driver); both are measured unless --disks
names one. The sessions of a round are interleaved, so a slower moment of
the machine weighs on all three. The program's time is its session's minus the empty
one's; per round it is given per file and as a ratio to DEL's. DOSBox runs
its emulated processor at a fixed number of cycles per millisecond of real
time, so wall time is emulated time; both speeds asked for are measured
(3000, DOSBox's real-mode default, and 30000)."""

import argparse
import datetime
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "dos"))
sys.path.insert(1, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
import dosbox  # noqa: E402
import fixtures  # noqa: E402


def fresh_folder(root, count):
    folder = tempfile.mkdtemp(dir=root)
    when = fixtures.local_time(100)
    for i in range(count):
        fixtures.make_file(os.path.join(folder, f"F{i:05}.DAT"), when)
    return folder


def image_template(root, count):
    """A floppy image whose subdirectory D holds the old files; copied for
    each session, as mtools takes a while to fill it."""
    image = os.path.join(root, "template.img")
    fixtures.make_image(image)
    fixtures.image_directory(image, "D", fixtures.local_time(100))
    files = fresh_folder(root, count)
    fixtures.image_files(image, "D", sorted(os.path.join(files, name) for name in os.listdir(files)))
    return image


def fresh_disk(root, count, template):
    """A session's disk: its session (without the batch lines) and how many
    files it still holds."""
    if template is None:
        folder = fresh_folder(root, count)
        return dosbox.Session(mounts=[dosbox.Mount("C", folder)]), lambda: len(os.listdir(folder))
    image = os.path.join(tempfile.mkdtemp(dir=root), "disk.img")
    shutil.copyfile(template, image)
    session = dosbox.Session(mounts=[dosbox.Mount("A", image, image=True)], drive="A", directory="\\D")
    return session, lambda: len(fixtures.directory_names(image, "D"))


def session_seconds(arguments, session, commands, cycles):
    session.commands, session.cycles, session.deadline = commands, cycles, 300
    start = time.monotonic()
    outcome = dosbox.run(session, arguments.programs, arguments.dosbox)
    seconds = time.monotonic() - start
    if outcome.timed_out:
        raise SystemExit("DOSBox did not finish in time")
    return seconds


def measure(arguments, root, template, cycles):
    """The rounds at one speed on one kind of disk, printed."""
    kinds = {"empty": [], "agecut": ["T:\\AGECUT.COM /D:30"], "del": ["del *.*"]}
    print("round  empty s  agecut s  del s  agecut ms/file  del ms/file  agecut/del")
    per_file, ratios = [], []
    for number in range(1, arguments.rounds + 1):
        seconds = {}
        for kind, commands in kinds.items():
            session, left = fresh_disk(root, arguments.files, template)
            seconds[kind] = session_seconds(arguments, session, commands, f"fixed {cycles}")
            if kind != "empty" and left() != 0:
                raise SystemExit(f"{kind} left {left()} files")
        agecut = seconds["agecut"] - seconds["empty"]
        deleting = seconds["del"] - seconds["empty"]
        per_file.append(1000 * agecut / arguments.files)
        ratios.append(agecut / deleting if deleting > 0 else float("inf"))
        print(f"{number:5}  {seconds['empty']:7.2f}  {seconds['agecut']:8.2f}  {seconds['del']:5.2f}"
              f"  {per_file[-1]:14.3f}  {1000 * deleting / arguments.files:11.3f}  {ratios[-1]:10.2f}")
    print(f"median {statistics.median(per_file):.3f} ms a file, {statistics.median(ratios):.2f} x DEL")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--programs", required=True, help="the folder of AGECUT.COM, KEYS.COM and SCREEN.COM")
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("--files", type=int, default=500)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cycles", nargs="+", default=["3000", "30000"])
    parser.add_argument("--disks", nargs="+", choices=["folder", "image"], default=["folder", "image"])
    arguments = parser.parse_args()
    fixtures.use_time_zone()
    print(f"AGECUT.COM in DOSBox, {arguments.files} old files, "
          f"{datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC")
    with tempfile.TemporaryDirectory(prefix="agecut-dosbox-bench-") as root:
        for disk in arguments.disks:
            template = image_template(root, arguments.files) if disk == "image" else None
            for cycles in arguments.cycles:
                print(f"\n{'a host folder' if disk == 'folder' else 'a FAT floppy image'}, cycles=fixed {cycles}")
                measure(arguments, root, template, cycles)
    return 0


if __name__ == "__main__":
    sys.exit(main())
