"""Cases of the cutoff line under the rule and the count before the sweep's
closing empty line: both under /V or /L only, on the screen cell by cell
and in a redirected log."""

import dosbox
import fixtures
from cases_console import image_names, image_of, on_image, run
from texts import BANNER, END, count, cutoff, deleted, exit_problems, listed, log_problems, screen_problems


def cutoff_cases():
    # (tail, the age it means, whether it lists); the line states today
    # minus that many days, ahead for a negative age.
    table = [
        (" /D:30 /V", 30, False),
        (" /D:1 /L", 1, True),
        (" /D:-2 /V", -2, False),
        (" /D:-99 /L", -99, True),
        (" /D:365 /V", 365, False),
        (" /D:1234 /L", 123, True),
        (" /D:999 /V", 999, False),
        (" /D:$1F /L", 31, True),
    ]

    def case(tail, days, listing):
        def check(context):
            # An empty host folder: only "." and "..", which DOSBox shows
            # even in the root, and which are never judged.
            outcome = run(context, mounts=[dosbox.Mount("C", context.directory())], tail=tail, log="T:\\LOG.TXT")
            return exit_problems(outcome, 0) + log_problems(
                outcome, BANNER + cutoff(days, listing) + count(0, listing=listing) + END)
        return check

    return [(f"the cutoff of {row[0]!r}", case(*row)) for row in table]


def count_cases():
    # (name, tail, image entries, what follows the banner, entries left);
    # the texts are made when the case runs, on the day it runs.
    table = [
        ("a silent run: neither line", " /D:30", [("A.OLD", 100, 7)], lambda: END, []),
        ("one file of one byte", " /D:30 /V", [("A.OLD", 100, 1)],
         lambda: cutoff(30) + deleted("A.OLD") + count(1, 1) + END, []),
        ("bytes with a thousands separator", " /D:30 /V", [("A.OLD", 100, 999), ("B.OLD", 100, 1)],
         lambda: cutoff(30) + deleted("A.OLD") + deleted("B.OLD") + count(2, 1_000) + END, []),
        ("nothing old: no bytes named", " /D:30 /V", [("NEW.TXT", 0)], lambda: cutoff(30) + count(0) + END,
         ["NEW.TXT"]),
        # The program's own open refuses the read-only file before any
        # deletion is tried: it is kept without a word and is not a file
        # that could not be deleted.
        ("a read-only old file: kept, not counted", " /D:30 /V",
         [("RDONLY.OLD", 100, 5_000, "+r"), ("A.OLD", 100, 20)],
         lambda: cutoff(30) + deleted("A.OLD") + count(1, 20) + END, ["RDONLY.OLD"]),
        ("a list of nothing", " /D:30 /L", [("NEW.TXT", 0)], lambda: cutoff(30, True) + count(0, listing=True) + END,
         ["NEW.TXT"]),
        ("a list of one file of one byte", " /D:30 /L", [("A.OLD", 100, 1)],
         lambda: cutoff(30, True) + listed("A.OLD", fixtures.day(100), 1) + count(1, 1, listing=True) + END,
         ["A.OLD"]),
    ]

    def case(tail, entries, transcript, left):
        def check(context):
            image = image_of(context, entries)
            outcome = on_image(context, image, tail=tail)
            problems = exit_problems(outcome, 0) + screen_problems(outcome, BANNER + transcript())
            if image_names(image) != left:
                problems.append(f"entries left: {image_names(image)}, expected {left}")
            return problems
        return check

    return [(name, case(*row)) for name, *row in table]
