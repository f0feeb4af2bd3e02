"""Cases of name masks through the real command tail, where nothing expands
them: which old files of a FAT image go, what the report says, and a tail
full of masks."""

import string

import fixtures
from cases_console import image_names, image_of, on_image
from texts import BANNER, END, count, cutoff, deleted, exit_problems, listed, log_problems, screen_problems

# In the image's order, after a volume label that no mask may reach.
# DOSBox's FAT driver delivers README as "README."; the program shows it,
# and matches masks against it, as "README".
ENTRIES = [("A.LOG", 100), ("B.LOG", 100), ("NEW.LOG", 0), ("X.TXT", 100), ("XY.TXT", 100), ("README", 100),
           ("NOTES.TXT", 100), ("Y.TXT", 0)]
OLD = [name for name, days in ENTRIES if days >= 30]


def mask_cases():
    # (tail, the old files that go); the young ones always stay.
    table = [
        (" /D:30 *.LOG", ["A.LOG", "B.LOG"]),
        (" /D:30 /V *.log", ["A.LOG", "B.LOG"]),
        (" *.LOG /V /D:30", ["A.LOG", "B.LOG"]),
        (" /D:30 /V *.*", OLD),
        (" /D:30 /V *", ["README"]),  # DOS's "*": the names without an extension
        (" /D:30 /V ?.TXT", ["X.TXT"]),
        (" /D:30 /V X*", []),
        (" /D:30 /V X*.*", ["X.TXT", "XY.TXT"]),
        (" /D:30 /V *E*", ["README"]),
        (" /D:30 /V *E*.*", OLD),  # what follows "*" in its field is ignored
        (" /D:30 /V readme", ["README"]),
        (" /D:30 /V x.txt", ["X.TXT"]),
        (" /D:30 /V *.LOG ?.TXT README", ["A.LOG", "B.LOG", "X.TXT", "README"]),
        (" /D:30 /V *.LOG A.LOG *.log", ["A.LOG", "B.LOG"]),
        (" /D:30 /V NEW.LOG Y.TXT", []),
        (" /D:30 /V *.BAK", []),
        (" /D:30 *.BAK", []),
        (" /D:30 /V OLDLABEL", []),
    ]

    def case(tail, goes):
        def check(context):
            image = image_of(context, ENTRIES, label="OLDLABEL")
            fixtures.set_entry(image, "OLDLABEL", fixtures.local_time(100))
            outcome = on_image(context, image, tail=tail, log="T:\\LOG.TXT")
            transcript = END
            if "/V" in tail.upper():
                transcript = cutoff(30) + "".join(deleted(name) for name in goes) + count(len(goes), len(goes)) + END
            problems = exit_problems(outcome, 0) + log_problems(outcome, BANNER + transcript)
            expected = ["OLDLABEL"] + [name for name, _ in ENTRIES if name not in goes]
            if image_names(image) != expected:
                problems.append(f"entries left: {image_names(image)}, expected {expected}")
            return problems
        return check

    def listing(context):
        # The list run reads the same masks.
        image = image_of(context, ENTRIES)
        outcome = on_image(context, image, tail=" /D:30 /L *.LOG ?.TXT")
        lines = "".join(listed(name, fixtures.day(100), 1) for name in ("A.LOG", "B.LOG", "X.TXT"))
        problems = exit_problems(outcome, 0)
        problems += screen_problems(outcome, BANNER + cutoff(30, True) + lines + count(3, 3, listing=True) + END)
        if image_names(image) != [name for name, _ in ENTRIES]:
            problems.append(f"entries left: {image_names(image)}")
        return problems

    def full_tail(context):
        # 60 one-character masks and the age fill the 125 characters of the
        # longest tail taken, the most parameters a tail can carry with an
        # age; the lower-case ones repeat upper-case ones. K is too young,
        # and no mask matches the last four names.
        masks = list(string.ascii_uppercase + string.digits + string.ascii_lowercase[:24])
        tail = " /D:1 " + " ".join(masks)
        assert len(tail) == 125 and len(masks) == 60
        names = list(string.ascii_uppercase + string.digits)
        entries = [(name, 0 if name == "K" else 100) for name in names] + [(n, 100) for n in ("AB", "A.B", "Q1", "_")]
        image = image_of(context, entries)
        outcome = on_image(context, image, tail=tail)
        problems = exit_problems(outcome, 0) + screen_problems(outcome, BANNER + END)
        if image_names(image) != ["K", "AB", "A.B", "Q1", "_"]:
            problems.append(f"entries left: {image_names(image)}")
        return problems

    return [(repr(tail), case(tail, goes)) for tail, goes in table] + [
        ("the list run with masks", listing), ("60 masks on a full tail", full_tail)]
