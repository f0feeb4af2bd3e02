"""Cases of the sweep: a host folder dated by the host in a time zone with
summer time, FAT images with every kind of entry, and the break key during
a sweep of a few hundred old files."""

import os

import dosbox
import fixtures
from cases_console import folder_with, image_names, left_in, run
from texts import BANNER, BREAK, END, count, cutoff, deleted, exit_problems, plain, screen_problems

# ---- A host folder, dated by the host ------------------------------------------

def folder_cases():
    def calendar_days(context):
        # Ages are calendar days of local time: 23:59 thirty days ago is 30
        # days old, 00:01 twenty-nine days ago is 29. The host's dates, the
        # stamps DOSBox makes of them and the DOS clock all agree.
        root = context.directory()
        folder = os.path.join(root, "SWEEP")
        os.mkdir(folder)
        old = {"d30": fixtures.local_time(30), "d31": fixtures.local_time(31), "d365": fixtures.local_time(365),
               "late30": fixtures.local_time(30, 23, 59), "y1999": fixtures.local_date(1999, 6, 1),
               "a long file name.txt": fixtures.local_time(100), ".dotfile": fixtures.local_time(100)}
        young = {"d0": fixtures.local_time(0), "d1": fixtures.local_time(1), "d29": fixtures.local_time(29),
                 "early29": fixtures.local_time(29, 0, 1), "tomorrow": fixtures.local_time(-1),
                 "y2090": fixtures.local_date(2090, 1, 1)}
        for name, when in {**old, **young}.items():
            fixtures.make_file(os.path.join(folder, name), when)
        os.mkdir(os.path.join(folder, "olddir"))
        os.utime(os.path.join(folder, "olddir"), (fixtures.local_time(100),) * 2)
        outcome = run(context, mounts=[dosbox.Mount("C", root)], directory="\\SWEEP", tail=" /D:30 /V",
                      log="T:\\LOG.TXT")
        problems = exit_problems(outcome, 0)
        expected = sorted(list(young) + ["olddir"])
        if left_in(folder) != expected:
            problems.append(f"files left: {left_in(folder)}, expected {expected}")
        log = outcome.log.decode("latin-1")
        if log.count(" - deleted.\r\n") != len(old):
            problems.append(f"{log.count(' - deleted.')} deletions reported, {len(old)} made: {log!r}")
        for name in ("D30", "D31", "D365", "LATE30", "Y1999"):
            if f"file: {name} - deleted.\r\n" not in log:
                problems.append(f"no report of {name}")
        return problems

    def other_season(context):
        # The same across summer time: a minimum age reaching into the other
        # half of the year, with files at both ends of the boundary days.
        now = fixtures.local_time(0)
        days = next(n for n in range(120, 300)
                    if fixtures.summer_time(fixtures.local_time(n)) != fixtures.summer_time(now))
        folder = context.directory()
        files = {"early": (days, 0, 1, True), "late": (days, 23, 59, True),
                 "early1": (days - 1, 0, 1, False), "late1": (days - 1, 23, 59, False)}
        for name, (ago, hour, minute, _) in files.items():
            fixtures.make_file(os.path.join(folder, name), fixtures.local_time(ago, hour, minute))
        outcome = run(context, mounts=[dosbox.Mount("C", folder)], tail=f" /D:{days}")
        problems = exit_problems(outcome, 0)
        expected = sorted(name for name, (_, _, _, goes) in files.items() if not goes)
        if left_in(folder) != expected:
            problems.append(f"/D:{days}: files left: {left_in(folder)}, expected {expected}")
        return problems

    return [("ages in calendar days of local time", calendar_days),
            ("ages across summer time", other_season)]


# ---- FAT images ------------------------------------------------------------------

def image_cases():
    def every_kind(context):
        # In the root: a volume label, a hidden, a system and a read-only old
        # file, old directories (one with the archive bit, one hidden, so
        # that no whole-byte comparison of the attribute catches them), old
        # and young files. Entries come in the order they were made.
        image = os.path.join(context.directory(), "disk.img")
        old, young = fixtures.local_time(100), fixtures.local_time(0)
        fixtures.make_image(image, label="OLDLABEL")
        fixtures.set_entry(image, "OLDLABEL", old)
        fixtures.image_file(image, "OLD.TXT", old)
        fixtures.image_file(image, "YOUNG.TXT", young)
        fixtures.image_file(image, "D30.TXT", fixtures.local_time(30))
        fixtures.image_file(image, "D29.TXT", fixtures.local_time(29))
        fixtures.image_file(image, "HIDDEN.OLD", old, "+h")
        fixtures.image_file(image, "SYSTEM.OLD", old, "+s")
        fixtures.image_file(image, "RDONLY.OLD", old, "+r")
        fixtures.image_directory(image, "OLDDIR", old)
        fixtures.image_directory(image, "ARCDIR", old, 0x30)
        fixtures.image_directory(image, "HIDDIR", old, 0x12)
        fixtures.image_file(image, "LAST.OLD", old)
        outcome = run(context, mounts=[dosbox.Mount("A", image, image=True)], drive="A", tail=" /D:30 /V")
        reports = "".join(deleted(name) for name in ("OLD.TXT", "D30.TXT", "HIDDEN.OLD", "SYSTEM.OLD", "LAST.OLD"))
        # The read-only file is refused by the program's own open, before
        # any deletion is tried: kept without a word, and not counted as a
        # file that could not be deleted.
        transcript = BANNER + cutoff(30) + reports + count(5, 5) + END
        problems = exit_problems(outcome, 0) + screen_problems(outcome, transcript)
        expected = ["OLDLABEL", "YOUNG.TXT", "D29.TXT", "RDONLY.OLD", "OLDDIR", "ARCDIR", "HIDDIR"]
        if image_names(image) != expected:
            problems.append(f"entries left: {image_names(image)}, expected {expected}")
        return problems

    def empty(context):
        # No entry at all, not even a label: an empty sweep, no complaint.
        image = os.path.join(context.directory(), "disk.img")
        fixtures.make_image(image)
        outcome = run(context, mounts=[dosbox.Mount("A", image, image=True)], drive="A", tail=" /D:30 /V")
        return exit_problems(outcome, 0) + screen_problems(outcome, BANNER + cutoff(30) + count(0) + END)

    def scrolling(context):
        names = [f"F{i:02}.OLD" for i in range(1, 25)]
        image = os.path.join(context.directory(), "disk.img")
        fixtures.make_image(image)
        for name in names:
            fixtures.image_file(image, name, fixtures.local_time(100))
        outcome = run(context, mounts=[dosbox.Mount("A", image, image=True)], drive="A", tail=" /D:30 /V")
        problems = exit_problems(outcome, 0)
        transcript = BANNER + cutoff(30) + "".join(deleted(n) for n in names) + count(len(names), len(names)) + END
        problems += screen_problems(outcome, transcript)
        return problems + ([f"entries left: {image_names(image)}"] if image_names(image) else [])

    return [("label, hidden, system, read-only, directories", every_kind), ("an empty disk", empty),
            ("a report longer than the screen", scrolling)]


# ---- The break key during a sweep -------------------------------------------------

FILES = 300


def many_old_files(context, count=FILES):
    return folder_with(context, {f"f{i:03}": 100 for i in range(count)})


def break_cases():
    # (name, KEYS tokens, files expected left); the break comes right after a
    # given deletion, counted in the program's own calls, and is acted on
    # before the next deletion.
    table = [
        ("Ctrl-C after deletion 100", "@41:100 2E03", FILES - 100),
        ("Ctrl-Break's key word after deletion 50", "@41:50 0000", FILES - 50),
        ("the BIOS break flag after deletion 20", "@41:20 FLAG", FILES - 20),
        ("interrupt 23h after deletion 10", "@41:10 INT23", FILES - 10),
        ("Ctrl-C typed ahead", "2E03", FILES),
    ]

    def silent(keys, left):
        def check(context):
            folder = many_old_files(context)
            outcome = run(context, mounts=[dosbox.Mount("C", folder)], tail=" /D:30", keys=keys)
            # A break before any output stops at the first line, in the
            # screen's own colours; later, after the rule, in its colour.
            transcript = BREAK if left == FILES else BANNER + BREAK
            problems = exit_problems(outcome, 255) + screen_problems(outcome, transcript)
            if len(left_in(folder)) != left:
                problems.append(f"{len(left_in(folder))} files left, expected {left}")
            return problems
        return check

    def reported(context):
        # Every deletion is reported whole before the break ends the run,
        # and only deletions that were made are reported.
        folder = many_old_files(context)
        outcome = run(context, mounts=[dosbox.Mount("C", folder)], tail=" /D:30 /V", keys="@41:100 2E03",
                      log="T:\\LOG.TXT")
        problems = exit_problems(outcome, 255) + screen_problems(outcome, BREAK)
        log = outcome.log.decode("latin-1")
        head = plain(BANNER + cutoff(30))
        lines = log[len(head):].split("\r\n")
        if not log.startswith(head) or lines[-2:] != ["^C", ""]:
            problems.append(f"log: {log[-200:]!r}")
        reported_names = [line[len("file: "):-len(" - deleted.")] for line in lines[:-2]]
        gone = {f"f{i:03}".upper() for i in range(FILES)} - {name.upper() for name in left_in(folder)}
        if len(reported_names) != 100 or set(reported_names) != gone:
            problems.append(f"{len(reported_names)} reported, {len(gone)} gone")
        return problems

    def stale_flag(context):
        # A break flag left by an earlier program is not this run's break.
        folder = many_old_files(context, 3)
        outcome = run(context, mounts=[dosbox.Mount("C", folder)], tail=" /D:30", keys="FLAG")
        return exit_problems(outcome, 0) + ([f"left: {left_in(folder)}"] if left_in(folder) else [])

    cases = [(name, silent(keys, left)) for name, keys, left in table]
    return cases + [("reports written whole, log and screen", reported), ("a flag from before the run", stale_flag)]


