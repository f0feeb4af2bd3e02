"""The tables of the OS/2 suite. Each case is one run of AGECUT.EXE under
os2run, checked for its exit code, its screen cell by cell, its redirected
output and the files left; it gives its problems (none when it passes)."""

import datetime
import fcntl
import os
import time

import session
from session import exit_problems, log_problems, make_file, screen_problems
from texts import (BANNER, END, MISSING_AGE, USAGE, count, cutoff, deleted, end, listed, prompt, prompt_open,
                   refused, warning)


class Skipped(Exception):
    pass


def folder_with(context, files, sizes=None):
    """A folder C:\\WORK holding files {name: days old}; gives its host path."""
    root = context.directory()
    folder = os.path.join(root, "WORK")
    os.mkdir(folder)
    for name, days in files.items():
        make_file(os.path.join(folder, name), days, (sizes or {}).get(name, 1))
    return root, folder


def in_order(folder, names):
    """names in the order the directory lists them, which is the order the
    search delivers them in."""
    return [n for n in os.listdir(folder) if n in names]


def left(folder):
    return sorted(os.listdir(folder))


def left_problems(folder, expected):
    got = left(folder)
    return [] if got == sorted(expected) else [f"files left: expected {sorted(expected)}, got {got}"]


def run(context, root, **options):
    return session.run(context.runner, context.program, context.scratch, root=root, **options)


# ---- screen: the banner and its colours cell by cell -------------------------

def screen_cases():
    def plain_banner(context):
        outcome = run(context, context.directory())
        return exit_problems(outcome, 0) + screen_problems(outcome, BANNER + USAGE)

    def on_blue(context):
        # The colours at start are those of the cell under the cursor, the
        # blink bit cleared; foreground codes keep the blue background.
        outcome = run(context, context.directory(), attribute=0x9E, cursor=(3, 0))
        return exit_problems(outcome, 0) + screen_problems(outcome, BANNER + USAGE, attribute=0x9E, cursor=(3, 0))

    def scrolling(context):
        # From the last row every line end scrolls; lines come in blank.
        outcome = run(context, context.directory(), cursor=(24, 0), parameters=["/x"])
        return exit_problems(outcome, 0) + screen_problems(outcome, BANNER + warning("/x"), cursor=(24, 0))

    def mid_line(context):
        # The run's first line end takes the banner to column 1; an empty
        # directory swept leaves its empty line and the closing lines.
        outcome = run(context, context.directory(), cursor=(2, 30), parameters=["/d:5"])
        return exit_problems(outcome, 0) + screen_problems(outcome, BANNER + END, cursor=(2, 30))

    return [("banner and usage", plain_banner), ("on a blue background", on_blue),
            ("from the last row", scrolling), ("from the middle of a line", mid_line)]


# ---- options: the parameters and the ends they lead to ------------------------

OPTION_TABLE = [
    ([], USAGE),
    (["/?"], USAGE),
    (["/X"], warning("/x")),
    (["/PV"], warning("/pv")),
    (["/"], warning("/")),
    (["/p:"], warning("/p:")),
    (["/D:0"], MISSING_AGE),
    (["/D:abc"], MISSING_AGE),
    (["/D30"], MISSING_AGE),
    (["/D"], MISSING_AGE),
    (["/D:30", "/D"], MISSING_AGE),
    (["30"], MISSING_AGE),
    (["/P", "/X", "/D:5"], warning("/x")),
    (["/D:5", "/?"], USAGE),
]


def option_cases():
    cases = []
    for parameters, after in OPTION_TABLE:
        def case(context, parameters=parameters, after=after):
            root, folder = folder_with(context, {"OLD.TXT": 400})
            outcome = run(context, root, cwd="WORK", parameters=parameters)
            return (exit_problems(outcome, 0) + screen_problems(outcome, BANNER + after) +
                    left_problems(folder, ["OLD.TXT"]))
        cases.append((" ".join(parameters) or "(none)", case))
    return cases


# ---- line: the OS/2 command line split into parameters ------------------------

LINE_TABLE = [
    ('"/x y"', warning("/x y")),            # a quoted stretch stays one parameter
    ('/d:0 "" /v', USAGE),                  # an empty pair is an empty parameter...
    ('/d:5 "" *.TXT', USAGE),              # ...never a mask left out, which would widen the run
    ('"" ""', USAGE),
    ('/d:5\t/X', warning("/x")),            # a tab separates
    ('/"x"y', warning("/xy")),              # quotes inside a parameter go
    ('"/D:5', END),                         # an open quote runs to the end
    ('  /D:0  ', MISSING_AGE),
]


def line_cases():
    cases = []
    for line, after in LINE_TABLE:
        def case(context, line=line, after=after):
            outcome = run(context, context.directory(), line=line)
            return exit_problems(outcome, 0) + screen_problems(outcome, BANNER + after)
        cases.append((repr(line), case))
    return cases


# ---- sweep: ages against the calendar, what is left alone ---------------------

def sweep_cases():
    def ages(context):
        files = {"D29.TXT": 29, "D30.TXT": 30, "D31.TXT": 31, "D400.TXT": 400, "TODAY.TXT": 0, "AHEAD.TXT": -5}
        root, folder = folder_with(context, files)
        # A date of the last century is judged by its full year.
        session.make_file_on(os.path.join(folder, "Y1995.TXT"), datetime.date(1995, 5, 5))
        os.mkdir(os.path.join(folder, "SUB"))
        old_dir = os.path.join(folder, "SUB")
        make_file(os.path.join(old_dir, "DEEP.TXT"), 400)
        outcome = run(context, root, cwd="WORK", parameters=["/D:30"])
        return (exit_problems(outcome, 0) + screen_problems(outcome, BANNER + END) +
                left_problems(folder, ["D29.TXT", "TODAY.TXT", "AHEAD.TXT", "SUB"]) +
                left_problems(old_dir, ["DEEP.TXT"]))

    def verbose(context):
        root, folder = folder_with(context, {"A.TXT": 40, "B.TXT": 50, "C.TXT": 1}, {"A.TXT": 1000, "B.TXT": 2345})
        order = in_order(folder, ["A.TXT", "B.TXT"])
        outcome = run(context, root, cwd="WORK", parameters=["/v", "/d:30"])
        transcript = BANNER + cutoff(30) + "".join(deleted(n) for n in order) + count(2, 3345) + END
        return exit_problems(outcome, 0) + screen_problems(outcome, transcript) + left_problems(folder, ["C.TXT"])

    def at_root(context):
        # C:\ itself: no "." or "..", the pattern C:\*.*
        root = context.directory()
        make_file(os.path.join(root, "OLD.TXT"), 100)
        outcome = run(context, root, parameters=["/D:99", "/V"])
        transcript = BANNER + cutoff(99) + deleted("OLD.TXT") + count(1, 1) + END
        return exit_problems(outcome, 0) + screen_problems(outcome, transcript) + left_problems(root, [])

    def nothing_old(context):
        root, folder = folder_with(context, {"NEW.TXT": 3})
        outcome = run(context, root, cwd="WORK", parameters=["/D:10", "/V"])
        transcript = BANNER + cutoff(10) + count(0) + END
        return exit_problems(outcome, 0) + screen_problems(outcome, transcript) + left_problems(folder, ["NEW.TXT"])

    def long_names(context):
        # HPFS names as stored: long, with blanks and several dots.
        name = "a long name with blanks.and.dots.txt"
        root, folder = folder_with(context, {name: 60})
        outcome = run(context, root, cwd="WORK", parameters=["/d:60", "/v"])
        transcript = BANNER + cutoff(60) + deleted(name) + count(1, 1) + END
        return exit_problems(outcome, 0) + screen_problems(outcome, transcript) + left_problems(folder, [])

    return [("ages against the calendar", ages), ("verbose, with the count", verbose),
            ("in the root directory", at_root), ("nothing old enough", nothing_old),
            ("a long name with blanks", long_names)]


# ---- attributes: read-only, hidden, system, a file held open elsewhere ---------

def attribute_cases():
    def kinds(context):
        if not session.attributes_kept(context.scratch):
            raise Skipped("the file system keeps no user extended attributes")
        root, folder = folder_with(context, {"RO.TXT": 90, "HIDDEN.TXT": 90, "SYSTEM.TXT": 90, "BOTH.TXT": 90})
        os.chmod(os.path.join(folder, "RO.TXT"), 0o444)
        session.set_attribute(os.path.join(folder, "HIDDEN.TXT"), 0x22)
        session.set_attribute(os.path.join(folder, "SYSTEM.TXT"), 0x24)
        session.set_attribute(os.path.join(folder, "BOTH.TXT"), 0x06)
        order = in_order(folder, ["HIDDEN.TXT", "SYSTEM.TXT", "BOTH.TXT"])
        outcome = run(context, root, cwd="WORK", parameters=["/P", "/V", "/D:90"], keys="yyy")
        # The read-only file cannot be opened for writing: no prompt, no line.
        transcript = (BANNER + cutoff(90) + "".join(prompt(n, "y") + deleted(n) for n in order) +
                      count(3, 3) + END)
        return exit_problems(outcome, 0) + screen_problems(outcome, transcript) + left_problems(folder, ["RO.TXT"])

    def held(context):
        root, folder = folder_with(context, {"HELD.TXT": 90, "FREE.TXT": 90})
        outcome = holding(os.path.join(folder, "HELD.TXT"),
                          lambda: run(context, root, cwd="WORK", parameters=["/V", "/D:90"]))
        transcript = BANNER + cutoff(90) + deleted("FREE.TXT") + count(1, 1) + END
        return exit_problems(outcome, 0) + screen_problems(outcome, transcript) + left_problems(folder, ["HELD.TXT"])

    return [("read-only, hidden and system", kinds), ("held open by another process", held)]


def holding(path, action):
    """action() while another process holds path open (with a lock, which
    os2run takes for a file held open elsewhere)."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(write_end)
        with open(path, "rb") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            os.read(read_end, 1)  # until the parent closes its end
        os._exit(0)
    os.close(read_end)
    try:
        wait_for_lock(path)
        return action()
    finally:
        os.close(write_end)
        os.waitpid(pid, 0)


def wait_for_lock(path, deadline=10.0):
    until = time.monotonic() + deadline
    while time.monotonic() < until:
        with open(path, "rb") as probe:
            try:
                fcntl.flock(probe, fcntl.LOCK_EX | fcntl.LOCK_NB)
                fcntl.flock(probe, fcntl.LOCK_UN)
            except BlockingIOError:
                return
        time.sleep(0.01)
    raise RuntimeError("the other process never took its lock")


# ---- prompt: /P answered by keys ----------------------------------------------

PROMPT_TABLE = [
    ("y", ["y"], False),
    ("Y", ["Y"], False),
    ("n", ["n"], True),
    ("xn", ["x", "n"], True),
    ("\r y", ["\r", " ", "y"], False),       # Enter and a blank are answers too
    ("{F1}y", ["?", ";", "y"], False),       # F1: 0, then its scan code 3Bh
    ("{E0:48}n", ["?", "H", "n"], True),     # a grey cursor key: E0h with its scan code
]


def prompt_cases():
    cases = []
    for keys, echoes, kept in PROMPT_TABLE:
        def case(context, keys=keys, echoes=echoes, kept=kept):
            root, folder = folder_with(context, {"OLD.TXT": 10})
            outcome = run(context, root, cwd="WORK", parameters=["/P", "/D:10"], keys=keys)
            shown = ["?" if e == "\r" else e for e in echoes]
            transcript = BANNER + "".join(prompt("OLD.TXT", e) for e in shown) + END
            return (exit_problems(outcome, 0) + screen_problems(outcome, transcript) +
                    left_problems(folder, ["OLD.TXT"] if kept else []))
        cases.append((repr(keys), case))
    return cases


# ---- log: standard output redirected -------------------------------------------

def log_cases():
    def verbose(context):
        root, folder = folder_with(context, {"OLD.TXT": 40, "NEW.TXT": 1})
        outcome = run(context, root, cwd="WORK", parameters=["/V", "/D:30"], redirect=True)
        transcript = BANNER + cutoff(30) + deleted("OLD.TXT") + count(1, 1) + END
        blank = screen_problems(outcome, "")
        return (exit_problems(outcome, 0) + log_problems(outcome, transcript) +
                [f"screen: {p}" for p in blank] + left_problems(folder, ["NEW.TXT"]))

    def prompted(context):
        # Redirected, the question still reaches the screen with its answer.
        root, folder = folder_with(context, {"OLD.TXT": 40})
        outcome = run(context, root, cwd="WORK", parameters=["/P", "/D:30"], keys="xy", redirect=True)
        transcript = BANNER + prompt("OLD.TXT", "x") + prompt("OLD.TXT", "y") + END
        on_screen = prompt("OLD.TXT", "x") + prompt("OLD.TXT", "y")
        return (exit_problems(outcome, 0) + log_problems(outcome, transcript) +
                screen_problems(outcome, on_screen) + left_problems(folder, []))

    def usage(context):
        outcome = run(context, context.directory(), redirect=True)
        return exit_problems(outcome, 0) + log_problems(outcome, BANNER + USAGE)

    return [("verbose sweep", verbose), ("prompts", prompted), ("usage", usage)]


# ---- list: /L judges and lists, deletes nothing ----------------------------------

def list_cases():
    def listing(context):
        root, folder = folder_with(context, {"A.TXT": 45, "B.TXT": 3, "C.TXT": 100}, {"A.TXT": 1234, "C.TXT": 5})
        order = in_order(folder, ["A.TXT", "C.TXT"])
        days = {"A.TXT": 45, "C.TXT": 100}
        sizes = {"A.TXT": 1234, "C.TXT": 5}
        outcome = run(context, root, cwd="WORK", parameters=["/L", "/D:45", "/P"])
        transcript = (BANNER + cutoff(45, listing=True) + "".join(listed(n, days[n], sizes[n]) for n in order) +
                      count(2, 1239, listing=True) + END)
        return (exit_problems(outcome, 0) + screen_problems(outcome, transcript) +
                left_problems(folder, ["A.TXT", "B.TXT", "C.TXT"]))

    return [("lists and keeps", listing)]


# ---- masks: names chosen by the parameters that are not options -----------------

MASK_TABLE = [
    (["*.TXT"], ["A.TXT", "B.TXT"]),
    (["a.*"], ["A.TXT", "A.LOG"]),
    (["?.LOG", "B.*"], ["A.LOG", "B.TXT"]),
    (["NONE.*"], []),
]


def mask_cases():
    cases = []
    for masks, gone in MASK_TABLE:
        def case(context, masks=masks, gone=gone):
            names = ["A.TXT", "B.TXT", "A.LOG", "README"]
            root, folder = folder_with(context, {n: 20 for n in names})
            outcome = run(context, root, cwd="WORK", parameters=["/D:20", *masks])
            return (exit_problems(outcome, 0) + screen_problems(outcome, BANNER + END) +
                    left_problems(folder, [n for n in names if n not in gone]))
        cases.append((" ".join(masks), case))
    return cases


# ---- break: Ctrl-C and Ctrl-Break as the signal exception ------------------------

def break_cases():
    def at_prompt(context, key):
        root, folder = folder_with(context, {"OLD.TXT": 10})
        outcome = run(context, root, cwd="WORK", parameters=["/P", "/D:10"], keys=key)
        # The break ends the run at once: the question stays open, the file too.
        transcript = BANNER + prompt_open("OLD.TXT")
        return exit_problems(outcome, 255) + screen_problems(outcome, transcript) + left_problems(folder, ["OLD.TXT"])

    def during_report(context):
        # A break that comes with a deletion waits for its report line.
        root, folder = folder_with(context, {"A.TXT": 10, "B.TXT": 10})
        first, second = in_order(folder, ["A.TXT", "B.TXT"])
        outcome = run(context, root, cwd="WORK", parameters=["/V", "/D:10"], break_at_delete=1)
        transcript = BANNER + cutoff(10) + deleted(first)
        return exit_problems(outcome, 255) + screen_problems(outcome, transcript) + left_problems(folder, [second])

    def quiet_deletion(context):
        # Without a report line the break waits for the next search step.
        root, folder = folder_with(context, {"A.TXT": 10, "B.TXT": 10})
        first, second = in_order(folder, ["A.TXT", "B.TXT"])
        outcome = run(context, root, cwd="WORK", parameters=["/D:10"], break_at_delete=1)
        return exit_problems(outcome, 255) + screen_problems(outcome, BANNER) + left_problems(folder, [second])

    return [("Ctrl-C at a prompt", lambda c: at_prompt(c, "{^C}")),
            ("Ctrl-Break at a prompt", lambda c: at_prompt(c, "{^BREAK}")),
            ("during a report line", during_report), ("after a quiet deletion", quiet_deletion)]


# ---- count: what was deleted, and what could not be --------------------------------

def count_cases():
    def with_refusal(context):
        # The file system refuses one deletion: it is reported and counted.
        root, folder = folder_with(context, {"A.TXT": 40, "B.TXT": 40}, {"A.TXT": 700, "B.TXT": 300})
        order = in_order(folder, ["A.TXT", "B.TXT"])
        outcome = run(context, root, cwd="WORK", parameters=["/D:40", "/V"], deny_delete="B.TXT")
        lines = {"A.TXT": deleted("A.TXT"), "B.TXT": refused("B.TXT")}
        transcript = BANNER + cutoff(40) + "".join(lines[n] for n in order) + count(1, 700, refused=1) + END
        return exit_problems(outcome, 0) + screen_problems(outcome, transcript) + left_problems(folder, ["B.TXT"])

    def refusal_without_v(context):
        # A refusal is always reported, a deletion only under /V.
        root, folder = folder_with(context, {"A.TXT": 40, "B.TXT": 40})
        outcome = run(context, root, cwd="WORK", parameters=["/D:40"], deny_delete="B.TXT")
        return (exit_problems(outcome, 0) + screen_problems(outcome, BANNER + refused("B.TXT") + END) +
                left_problems(folder, ["B.TXT"]))

    def full_disk(context):
        # Redirected output that cannot be written ends the run at once.
        root, folder = folder_with(context, {"A.TXT": 40})
        outcome = run(context, root, cwd="WORK", parameters=["/D:1", "/V"], redirect=True, log_file="/dev/full")
        return (exit_problems(outcome, 74) + screen_problems(outcome, "agecut: cannot write to standard output\r\n") +
                left_problems(folder, ["A.TXT"]))

    return [("a deletion refused", with_refusal), ("a refusal without /V", refusal_without_v),
            ("standard output on a full disk", full_disk)]


# ---- clock: the elapsed time and the change of day -----------------------------------

def clock_cases():
    def elapsed(context):
        outcome = run(context, context.directory(), parameters=["/D:1"], now="2026-6-15-10-0-0-50", tick=1234)
        return exit_problems(outcome, 0) + screen_problems(outcome, BANNER + end("12.34"))

    def midnight(context):
        # Every reading after the first is on the next day: the start, the
        # file's today, the stop, a second apart; the run closes normally.
        root, folder = folder_with(context, {"OLD.TXT": 10})
        outcome = run(context, root, cwd="WORK", parameters=["/D:10"], now="2026-6-15-23-59-59-99", tick=100)
        return exit_problems(outcome, 0) + screen_problems(outcome, BANNER + end("2.00")) + left_problems(folder, [])

    return [("the elapsed time", elapsed), ("past midnight", midnight)]

