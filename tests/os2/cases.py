"""The tables of the OS/2 suite (the screen, the options, the command line,
the sweep, the attributes) and the helpers every table uses. Each case is
one run of AGECUT.EXE under os2run, checked for its exit code, its screen
cell by cell, its redirected output and the files left; it gives its
problems (none when it passes)."""

import datetime
import fcntl
import os
import time

import session
from session import exit_problems, make_file, screen_problems
from texts import BANNER, END, MISSING_AGE, USAGE, count, cutoff, deleted, mask_warning, prompt, warning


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
    (["--help"], MISSING_AGE),      # the host's conventions are names here:
    (["--version", "/D:5"], END),   # a mask that matches no file
    # A mask that names a drive or a directory ends the run, shown as given.
    (["C:*.TXT", "/D:30"], mask_warning("C:*.TXT")),
    (["/D:30", ".\\OLD.TXT"], mask_warning(".\\OLD.TXT")),
    (["/D:30", "\\WORK\\*.*"], mask_warning("\\WORK\\*.*")),
    (["/D:30", "C:\\WORK\\OLD.TXT"], mask_warning("C:\\WORK\\OLD.TXT")),
    (["/D:30", "./old.txt"], mask_warning("./old.txt")),
    (["*.TXT", "C:OLD.TXT", "/X"], mask_warning("C:OLD.TXT")),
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
    ('/d:0 "" /v', MISSING_AGE),            # an empty pair gives no parameter
    ('"" ""', USAGE),                       # so no parameters at all: the usage text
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
