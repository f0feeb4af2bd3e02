"""Cases of the list run (/L): on a FAT image and on a mounted host folder it
lists exactly what a real run that follows deletes, with the dates and the
sizes the search gives, and deletes nothing; it asks nothing, even with /P;
and it cannot foresee a deletion that DOS refuses."""

import datetime
import os
import re
import subprocess

import dosbox
import fixtures
from cases_console import image_names, image_of, keys, left_in, on_image, run
from texts import (BANNER, END, count, cutoff, deleted, exit_problems, listed, log_problems, refused,
                   screen_problems, unordered_log_problems)


def reported(outcome, ending):
    """The names of the log's report lines that end with ending."""
    return sorted(re.findall(rf"^file: (\S+)(?: .*)?{re.escape(ending)}\r$", outcome.log.decode("latin-1"), re.M))


def closing_count(outcome):
    """Files and bytes of the log's count line, as texts."""
    line = r"^([0-9,]+) files? (?:would be )?deleted(?: \(([0-9,]+) bytes?\))?"
    found = re.search(line, outcome.log.decode("latin-1"), re.M)
    return found.groups() if found else None


def same_as_real_run(listing, real):
    """What the list run and the real run after it must agree on."""
    problems = []
    if reported(listing, " - would be deleted.") != reported(real, " - deleted."):
        problems.append(f"listed {reported(listing, ' - would be deleted.')}, "
                        f"deleted {reported(real, ' - deleted.')}")
    if closing_count(listing) is None or closing_count(listing) != closing_count(real):
        problems.append(f"counts: listed {closing_count(listing)}, deleted {closing_count(real)}")
    return problems


# ---- The list run, then the real run ------------------------------------------

# (name, days old, size, attributes); the sizes are the directory's, shown
# with thousands separators.
IMAGE_ENTRIES = [("BIG.DAT", 100, 1_234_567), ("OLD.TXT", 400, 1_234), ("ZERO.OLD", 100, 0), ("ONE.OLD", 30, 1),
                 ("YOUNG.TXT", 0, 500), ("D29.TXT", 29, 10), ("HIDDEN.OLD", 100, 56_789, "+h"),
                 ("SYSTEM.OLD", 100, 999, "+s"), ("RDONLY.OLD", 100, 5_000, "+r")]
IMAGE_GOES = ["BIG.DAT", "OLD.TXT", "ZERO.OLD", "ONE.OLD", "HIDDEN.OLD", "SYSTEM.OLD"]

# Host files: (days old or a date, hour, minute, size). Two sparse files of
# 3,000,000,000 bytes take the total past 4 GiB.
FOLDER_OLD = {"zero": (100, 12, 0, 0), "one": (30, 12, 0, 1), "late30": (30, 23, 59, 999),
              "y1999": ((1999, 6, 1), 12, 0, 1_000), "big": (365, 12, 0, 1_234_567),
              "huge1": (100, 12, 0, 3_000_000_000), "huge2": (100, 12, 0, 3_000_000_000)}
FOLDER_YOUNG = {"d29": (29, 12, 0, 5), "early29": (29, 0, 1, 5), "tomorrow": (-1, 12, 0, 5)}


def list_cases():
    def image(context):
        # The label, a directory, the young, the read-only file (refused by
        # the program's own open) are neither listed nor deleted; hidden and
        # system files are both.
        entries = {entry[0]: entry for entry in IMAGE_ENTRIES}
        image_path = image_of(context, IMAGE_ENTRIES, label="OLDLABEL")
        fixtures.set_entry(image_path, "OLDLABEL", fixtures.local_time(100))
        fixtures.image_directory(image_path, "OLDDIR", fixtures.local_time(100))
        before = open(image_path, "rb").read()
        size = sum(entries[name][2] for name in IMAGE_GOES)

        listing = on_image(context, image_path, tail=" /D:30 /L", log="T:\\LOG.TXT")
        lines = "".join(listed(name, fixtures.day(entries[name][1]), entries[name][2]) for name in IMAGE_GOES)
        problems = exit_problems(listing, 0) + screen_problems(listing, "")
        problems += log_problems(listing, BANNER + cutoff(30, True) + lines + count(6, size, listing=True) + END)
        if open(image_path, "rb").read() != before:
            problems.append("the list run changed the image")

        real = on_image(context, image_path, tail=" /D:30 /V", log="T:\\LOG.TXT")
        reports = "".join(deleted(name) for name in IMAGE_GOES)
        problems += exit_problems(real, 0) + log_problems(real, BANNER + cutoff(30) + reports + count(6, size) + END)
        problems += same_as_real_run(listing, real)
        expected = ["OLDLABEL", "YOUNG.TXT", "D29.TXT", "RDONLY.OLD", "OLDDIR"]
        if image_names(image_path) != expected:
            problems.append(f"entries left: {image_names(image_path)}, expected {expected}")
        return problems

    def folder(context):
        # DOSBox lists a host folder in the host's order, so the lines are
        # compared in any order; the names are shown as DOS sees them.
        root = context.directory()
        path = os.path.join(root, "SWEEP")
        os.mkdir(path)
        for name, (ago, hour, minute, size) in {**FOLDER_OLD, **FOLDER_YOUNG}.items():
            when = (fixtures.local_date(*ago, hour, minute) if isinstance(ago, tuple)
                    else fixtures.local_time(ago, hour, minute))
            with open(os.path.join(path, name), "wb") as f:
                f.truncate(size)
            os.utime(os.path.join(path, name), (when, when))
        os.mkdir(os.path.join(path, "olddir"))
        os.utime(os.path.join(path, "olddir"), (fixtures.local_time(100),) * 2)
        before = {name: os.stat(os.path.join(path, name)) for name in left_in(path)}
        size = sum(entry[3] for entry in FOLDER_OLD.values())

        def written(ago):
            return datetime.date(*ago) if isinstance(ago, tuple) else fixtures.day(ago)

        listing = run(context, mounts=[dosbox.Mount("C", root)], directory="\\SWEEP", tail=" /D:30 /L",
                      log="T:\\LOG.TXT")
        lines = [listed(name.upper(), written(ago), size_of) for name, (ago, _, _, size_of) in FOLDER_OLD.items()]
        problems = exit_problems(listing, 0)
        problems += unordered_log_problems(listing, BANNER + cutoff(30, True), lines,
                                           count(len(FOLDER_OLD), size, listing=True) + END)
        after = {name: os.stat(os.path.join(path, name)) for name in left_in(path)}
        if {n: (s.st_size, s.st_mtime_ns) for n, s in after.items()} != {
                n: (s.st_size, s.st_mtime_ns) for n, s in before.items()}:
            problems.append("the list run changed the folder")

        real = run(context, mounts=[dosbox.Mount("C", root)], directory="\\SWEEP", tail=" /D:30 /V",
                   log="T:\\LOG.TXT")
        problems += exit_problems(real, 0)
        problems += unordered_log_problems(real, BANNER + cutoff(30), [deleted(name.upper()) for name in FOLDER_OLD],
                                           count(len(FOLDER_OLD), size) + END)
        problems += same_as_real_run(listing, real)
        expected = sorted(list(FOLDER_YOUNG) + ["olddir"])
        if left_in(path) != expected:
            problems.append(f"files left: {left_in(path)}, expected {expected}")
        return problems

    def unforeseen_refusal(context):
        # DOS refuses the deletion (the host folder is immutable): the list
        # run cannot know and lists the file; the real run reports the
        # refusal and counts it, with /V and without (then with no count).
        folder = context.directory()
        fixtures.make_file(os.path.join(folder, "keep"), fixtures.local_time(100))
        fixtures.make_file(os.path.join(folder, "new"), fixtures.local_time(0))
        if subprocess.run(["chattr", "+i", folder], stderr=subprocess.DEVNULL).returncode != 0:
            raise fixtures.Skipped("chattr +i is not possible here")
        try:
            session = {"mounts": [dosbox.Mount("C", folder)], "log": "T:\\LOG.TXT"}
            listing = run(context, tail=" /D:30 /L", **session)
            real = run(context, tail=" /D:30 /V", **session)
            silent = run(context, tail=" /D:30", mounts=session["mounts"])
        finally:
            subprocess.run(["chattr", "-i", folder], check=True)
        problems = exit_problems(listing, 0) + exit_problems(real, 0) + exit_problems(silent, 0)
        problems += log_problems(listing, BANNER + cutoff(30, True) + listed("KEEP", fixtures.day(100), 1) +
                                 count(1, 1, listing=True) + END)
        problems += log_problems(real, BANNER + cutoff(30) + refused("KEEP") + count(0, refused=1) + END)
        problems += screen_problems(silent, BANNER + refused("KEEP") + END)
        if left_in(folder) != ["keep", "new"]:
            problems.append(f"files left: {left_in(folder)}")
        return problems

    def overrides_prompt(tail):
        # Y is waiting in the keyboard buffer for every file: a question
        # would delete it.
        def check(context):
            image_path = image_of(context, [("A.OLD", 100, 10), ("NEW.TXT", 0), ("B.OLD", 31, 2_000),
                                            ("C.OLD", 30, 1)])
            before = open(image_path, "rb").read()
            outcome = on_image(context, image_path, tail=tail, keys=keys("y", "y", "y", "y"))
            lines = (listed("A.OLD", fixtures.day(100), 10) + listed("B.OLD", fixtures.day(31), 2_000) +
                     listed("C.OLD", fixtures.day(30), 1))
            problems = exit_problems(outcome, 0)
            transcript = BANNER + cutoff(30, True) + lines + count(3, 2_011, listing=True) + END
            problems += screen_problems(outcome, transcript)
            if open(image_path, "rb").read() != before:
                problems.append(f"the list run changed the image: {image_names(image_path)} left")
            return problems
        return check

    cases = [("a FAT image: the list, then the real run", image),
             ("a host folder: the list, then the real run (sizes past 4 GiB)", folder),
             ("a refusal the list cannot foresee", unforeseen_refusal)]
    return cases + [(f"{tail!r} asks nothing, deletes nothing", overrides_prompt(tail))
                    for tail in (" /D:30 /L /P", " /D:30 /P /V /L", " /d:30 /l /p")]
