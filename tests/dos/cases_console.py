"""Cases of the console, the command tail and the keyboard: the screen cell
by cell, redirected output, the /D forms, prompts answered by stuffed keys.
Each table row is one DOSBox session."""

import os

import dosbox
import fixtures
from texts import (BANNER, BREAK, CUT_TAIL, END, MISSING_AGE, USAGE, count, cutoff, deleted, exit_problems,
                   log_problems, mask_warning, prompt, screen_problems, warning)

# Key words as interrupt 16h gives them: scan code, then character.
KEY = {"y": "1579", "Y": "1559", "n": "316E", "N": "314E", "x": "2D78", "F1": "3B00", "Ctrl-C": "2E03",
       "Shift-F6": "5900", "Alt-2": "7900", "Alt-F7": "6E00", "Up": "4800", "Down": "5000", "Left": "4B00",
       "Right": "4D00", "grey Up": "48E0", "Esc": "011B"}


def keys(*names):
    return " ".join(KEY.get(name, name) for name in names)


def run(context, **session):
    return dosbox.run(dosbox.Session(**session), context.programs, context.dosbox)


def on_image(context, image, **session):
    """A session on the floppy image mounted as A:, run in its root."""
    return run(context, mounts=[dosbox.Mount("A", image, image=True)], drive="A", **session)


def folder_with(context, files):
    """A host folder with files {name: days old}; gives its path."""
    folder = context.directory()
    for name, days in files.items():
        fixtures.make_file(os.path.join(folder, name), fixtures.local_time(days))
    return folder


def left_in(folder):
    return sorted(os.listdir(folder))


def image_with(context, names, days=100):
    """A floppy image holding names, in that order, each days old."""
    return image_of(context, [(name, days) for name in names])


def image_of(context, entries, label=None):
    """A floppy image holding entries (name, days old[, size[, attributes]])
    in that order, after the volume label if one is given."""
    image = os.path.join(context.directory(), "disk.img")
    fixtures.make_image(image, label=label)
    for entry in entries:
        name, days, size, attributes = (*entry, *(1, "")[len(entry) - 2:])
        fixtures.image_file(image, name, fixtures.local_time(days), attributes, b"x" * size)
    return image


def image_names(image):
    return [entry["name"] for entry in fixtures.root_entries(image)]


# ---- The screen before any sweep ---------------------------------------------

def screen_cases():
    table = [
        ("banner, rule and usage", "", BANNER + USAGE, 0),
        ("usage asked for", " /?", BANNER + USAGE, 0),
        ("an invalid option", " /X", BANNER + warning("/x"), 0),
        ("no age", " /D:0", BANNER + MISSING_AGE, 0),
        # The host programs' conventions are masks here.
        ("--help is a mask", " --help", BANNER + MISSING_AGE, 0),
        ("--version is a mask", " --version", BANNER + MISSING_AGE, 0),
        ("a command line DOS may have cut", " /V" * 42, CUT_TAIL, 64),
        ("a mask with a drive", " /D:30 C:*.*", BANNER + mask_warning("C:*.*"), 0),
        ("a mask with the drive of the file", " /D:30 C:OLD", BANNER + mask_warning("C:OLD"), 0),
        ("a mask in this directory", " /D:30 .\\OLD", BANNER + mask_warning(".\\OLD"), 0),
        ("a mask from the root", " \\*.* /D:30", BANNER + mask_warning("\\*.*"), 0),
        ("a mask with a full path", " /D:30 C:\\OLD", BANNER + mask_warning("C:\\OLD"), 0),
        ("a mask with a slash", " /D:30 ./OLD", BANNER + mask_warning("./OLD"), 0),
    ]

    def case(tail, transcript, code):
        def check(context):
            folder = folder_with(context, {"old": 400})
            outcome = run(context, mounts=[dosbox.Mount("C", folder)], tail=tail)
            problems = exit_problems(outcome, code) + screen_problems(outcome, transcript)
            if left_in(folder) != ["old"]:
                problems.append(f"files: {left_in(folder)}")
            return problems
        return check

    return [(name, case(tail, transcript, code)) for name, tail, transcript, code in table]


# ---- The /D forms through the real command tail ------------------------------

def option_cases():
    # (tail, age of file "go", age of file "stay", whether "go" goes).
    table = [
        (" /D:30", 30, 29, True),
        (" /d:30", 30, 29, True),
        (" /D=7", 7, 6, True),
        (" /Dx7", 7, 6, True),
        (" /D:1234", 123, 122, True),
        (" /D:5 /D:50", 50, 49, True),
        (" /D:-2", -2, -3, True),
        (" 30 /D:30", 30, 29, False),  # "30" is a name mask, and no name matches it
        (" /D:5\t/D:9", 9, 8, True),
        ("    /D:4    ", 4, 3, True),
        (" /D:1" + " /V" * 40, 1, 0, True),  # 125 characters: the longest tail taken
        (" /D:30 /D", 30, 29, False),
        (" --help /D:30", 30, 29, False),  # a name mask too
        (" /D30", 30, 29, False),
        (" /D:1" + " /V" * 40 + "V", 1, 0, False),  # 126 characters: may have been cut
    ]

    def case(tail, goes, stays, swept):
        def check(context):
            folder = folder_with(context, {"go": goes, "stay": stays})
            outcome = run(context, mounts=[dosbox.Mount("C", folder)], tail=tail)
            problems = exit_problems(outcome, 64 if len(tail) >= 126 else 0)
            expected = ["stay"] if swept else ["go", "stay"]
            if left_in(folder) != expected:
                problems.append(f"files left: {left_in(folder)}, expected {expected}")
            return problems
        return check

    def dos_1(context):
        # DOSBox's VER SET makes DOS answer version 1.0: the program says
        # what it needs and ends, before it has looked at a file.
        folder = folder_with(context, {"OLD.TXT": 100})
        outcome = run(context, mounts=[dosbox.Mount("C", folder)],
                      commands=["ver set 1 0", "T:\\AGECUT.COM /D:30", "ver set 5 0"])
        rows = ["".join(c for c, _ in row).rstrip() for row in outcome.cells]
        problems = [] if [row for row in rows if row] == ["agecut needs DOS 2.0 or later."] else [
            f"screen: {[row for row in rows if row]}"]
        if left_in(folder) != ["OLD.TXT"]:
            problems.append(f"files left: {left_in(folder)}")
        return problems

    return [(repr(row[0]) if len(row[0]) < 20 else f"a tail of {len(row[0])} characters", case(*row))
            for row in table] + [("DOS 1.0: refused before the search", dos_1)]


# ---- Redirected output ---------------------------------------------------------

def log_cases():
    def usage(context):
        outcome = run(context, mounts=[dosbox.Mount("C", context.directory())], log="T:\\LOG.TXT")
        return (exit_problems(outcome, 0) + log_problems(outcome, BANNER + USAGE) +
                screen_problems(outcome, ""))

    def sweep(context):
        image = image_with(context, ["A.OLD", "B.OLD"])
        fixtures.image_file(image, "NEW.TXT", fixtures.local_time(0))
        outcome = run(context, mounts=[dosbox.Mount("A", image, image=True)], drive="A", tail=" /D:30 /V",
                      log="T:\\LOG.TXT")
        problems = exit_problems(outcome, 0) + screen_problems(outcome, "")
        problems += log_problems(outcome, BANNER + cutoff(30) + deleted("A.OLD") + deleted("B.OLD") + count(2, 2) + END)
        if image_names(image) != ["NEW.TXT"]:
            problems.append(f"files left: {image_names(image)}")
        return problems

    return [("usage to a file, CR LF, no colour", usage), ("a sweep reported to a file", sweep)]


# ---- Prompts answered by stuffed keys ------------------------------------------

PROMPTED = ["A.OLD", "B.OLD", "C.OLD", "D.OLD"]
ANSWERS = keys("y", "N", "x", "y", "F1", "n")
# F1 is one key (0, then its scan code 59), shown as "?", and no answer.
DIALOGUE = [prompt("A.OLD", "y"), deleted("A.OLD"), prompt("B.OLD", "N"), prompt("C.OLD", "x"),
            prompt("C.OLD", "y"), deleted("C.OLD"), prompt("D.OLD", "?"), prompt("D.OLD", "n")]
# Extended keys whose scan code reads as a letter (Shift-F6 59h "Y", Alt-2
# 79h "y", Alt-F7 6Eh "n"), cursor keys, the grey Up the BIOS gives as E0h,
# and Esc: each one key, shown as "?", and the question asked again.
EXTENDED = ["F1", "Shift-F6", "Alt-2", "Alt-F7", "Up", "Down", "Left", "Right", "grey Up", "Esc"]


def prompt_cases():
    def dialogue(redirected):
        # Redirected, the log keeps everything and the screen shows each
        # question and its answer to whoever gives it, and nothing else.
        def check(context):
            image = image_with(context, PROMPTED)
            outcome = run(context, mounts=[dosbox.Mount("A", image, image=True)], drive="A",
                          tail=" /D:30 /P /V", keys=ANSWERS, log="T:\\LOG.TXT" if redirected else "")
            # The file answered N is not counted.
            transcript = BANNER + cutoff(30) + "".join(DIALOGUE) + count(2, 2) + END
            problems = exit_problems(outcome, 0)
            if redirected:
                problems += log_problems(outcome, transcript)
                transcript = "".join(line for line in DIALOGUE if "Delete" in line)
            problems += screen_problems(outcome, transcript)
            if image_names(image) != ["B.OLD", "D.OLD"]:
                problems.append(f"files left: {image_names(image)}")
            return problems
        return check

    def extended_keys(redirected):
        # Redirected, the log keeps the run and the screen each question
        # with its answer.
        def check(context):
            image = image_with(context, ["OLD.TXT"])
            outcome = run(context, mounts=[dosbox.Mount("A", image, image=True)], drive="A", tail=" /D:30 /P",
                          keys=keys(*EXTENDED, "n"), log="T:\\LOG.TXT" if redirected else "")
            questions = "".join(prompt("OLD.TXT", "?") for _ in EXTENDED) + prompt("OLD.TXT", "n")
            transcript = BANNER + questions + END
            problems = exit_problems(outcome, 0)
            if redirected:
                problems += log_problems(outcome, transcript)
                transcript = questions
            problems += screen_problems(outcome, transcript)
            if image_names(image) != ["OLD.TXT"]:
                problems.append(f"files left: {image_names(image)}")
            return problems
        return check

    def break_at_prompt(context):
        image = image_with(context, PROMPTED)
        outcome = run(context, mounts=[dosbox.Mount("A", image, image=True)], drive="A", tail=" /D:30 /P /V",
                      keys=keys("y", "@16:2", "Ctrl-C"))
        transcript = (BANNER + cutoff(30) + prompt("A.OLD", "y") + deleted("A.OLD") + "|07Delete |15B.OLD|07 (Y/n)? " +
                      BREAK)
        problems = exit_problems(outcome, 255) + screen_problems(outcome, transcript)
        if image_names(image) != ["B.OLD", "C.OLD", "D.OLD"]:
            problems.append(f"files left: {image_names(image)}")
        return problems

    return [("y, N, x then y, F1 then n", dialogue(False)), ("the same with the output redirected", dialogue(True)),
            ("extended keys and Esc, each one key and no answer", extended_keys(False)),
            ("the same with the output redirected", extended_keys(True)),
            ("Ctrl-C read at the second prompt", break_at_prompt)]

