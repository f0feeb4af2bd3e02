"""The OS/2 suite's table of the run's own output: standard output
redirected with > or >> to LOG.TXT in the swept directory. AGECUT.EXE keeps
every entry that could be its output by its own rule (what DosQueryHType
and DosQueryFileInfo tell of handle 1 at the start), whatever the system
does: the runner's OS/2 refuses to open the log against the shell's
sharing mode and to delete it while it is open (32); a layer that models
neither (--no-sharing) refuses nothing. The volume keeps creation stamps
(as HPFS) or none (as FAT), and its search lists the open log as it is or
as it was when the shell opened it. Where the log shows exactly what the
handle shows, it is kept without a word; every other entry that could be
it is kept with the reason."""

import datetime
import os
import time

from cases import in_order, left_problems, run
from session import exit_problems
from transcripts import counted, date, plain
from texts import BANNER, END, deleted

EARLIER = b"earlier run\r\n"
KEPT = "|14- kept (may be this run's output)."

# How the system treats the open log, and what the volume shows of it.
SYSTEMS = [
    ("OS/2, shell denies none", ["--share", "none"]),
    ("OS/2, shell denies writing", ["--share", "write"]),
    ("a layer that refuses nothing", ["--no-sharing"]),
]
VOLUMES = [
    ("creation stamps, listed as written", [], True, False),
    ("creation stamps, listed as opened", ["--stale-open-entries"], True, True),
    ("no creation stamps, listed as written", ["--no-creation-stamps"], False, False),
    ("no creation stamps, listed as opened", ["--no-creation-stamps", "--stale-open-entries"], False, True),
]
OPTIONS = [["/D:30"], ["/D:30", "/V"], ["/D:30", "/L"], ["/D:-1", "/V"], ["/D:-1", "/L"]]

# The other files: OLD.TXT is old, SAME.TXT carries the earlier log's very
# last-write stamp, NEW.TXT is of today; SAME.TXT and NEW.TXT are as long
# as the earlier log or longer. They are made once, two seconds before any
# log, so that no log is created within their creation stamp: each case
# links them into its folder.
TODAY = datetime.datetime.combine(datetime.date.today(), datetime.time(12))
OLD_DAYS = 100
OTHERS = {"OLD.TXT": (OLD_DAYS, 11, 1), "SAME.TXT": (OLD_DAYS, 12, 20), "NEW.TXT": (0, 12, 20)}
_templates = {}


def when(days, hour):
    return time.mktime((TODAY - datetime.timedelta(days=days)).replace(hour=hour).timetuple())


def templates(context):
    if context.scratch not in _templates:
        folder = os.path.join(context.scratch, "own-output-templates")
        os.mkdir(folder)
        for name, (days, hour, size) in OTHERS.items():
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(b"x" * size)
            os.utime(path, (when(days, hour), when(days, hour)))
        time.sleep(2.1)
        _templates[context.scratch] = folder
    return _templates[context.scratch]


def swept_folder(context):
    """A fresh root with its WORK folder holding the other files, as links
    of the templates (their creation stamps differ from the log's)."""
    source = templates(context)
    root = context.directory()
    folder = os.path.join(root, "WORK")
    os.mkdir(folder)
    for name in OTHERS:
        os.link(os.path.join(source, name), os.path.join(folder, name))
    return root, folder


def expected(append, creation, stale, days_old, listing, verbose):
    """The lines each entry gives ({name: line}), the files left, the count."""
    # What the search lists of the log: as written during the run (today),
    # or as the shell's open left it (>>: the earlier log; >: emptied now).
    log_days = OLD_DAYS if stale and append else 0
    lines, left, gone, size, kept = {}, set(), 0, 0, 0
    for name in ("LOG.TXT", *OTHERS):
        days, _, bytes_ = (log_days, 12, 0) if name == "LOG.TXT" else OTHERS[name]
        if name == "LOG.TXT":
            exact = creation and not stale
            could_be = True
        elif name == "SAME.TXT":
            exact, could_be = False, append and not creation
        elif name == "NEW.TXT":
            exact, could_be = False, not creation
        else:
            exact, could_be = False, False
        old_enough = days >= days_old
        if could_be or not old_enough:
            left.add(name)
            if could_be and not exact and old_enough:
                lines[name] = f"|07file: |15{name} {KEPT}\r\n"
                kept += 1
            continue
        gone += 1
        size += bytes_
        if listing:
            left.add(name)
            day = (TODAY - datetime.timedelta(days=days)).date()
            lines[name] = f"|07file: |15{name}|07  {date(day)}  {counted(bytes_, 'byte', 'bytes')} - would be deleted.\r\n"
        elif verbose:
            lines[name] = deleted(name)
    line = "|07" + counted(gone, "file", "files") + (" would be deleted" if listing else " deleted")
    if gone:
        line += f" ({counted(size, 'byte', 'bytes')})"
    if kept:
        line += f"; {kept:,} kept"
    return lines, left, line + ".\r\n"


def own_output_cases():
    cases = []
    for system_name, system in SYSTEMS:
        for volume_name, volume, creation, stale in VOLUMES:
            for append in (False, True):
                for options in OPTIONS:
                    def case(context, system=system, volume=volume, creation=creation, stale=stale, append=append,
                             options=options):
                        root, folder = swept_folder(context)
                        log = os.path.join(folder, "LOG.TXT")
                        with open(log, "wb") as f:
                            f.write(EARLIER)
                        os.utime(log, (when(OLD_DAYS, 12), when(OLD_DAYS, 12)))
                        redirect = ["--redirect" if append else "--redirect-new", log]
                        order = in_order(folder, ["LOG.TXT", *OTHERS])
                        now = f"{TODAY.year}-{TODAY.month}-{TODAY.day}-12-0-0-0"
                        outcome = run(context, root, cwd="WORK", parameters=options, now=now,
                                      system=[*system, *volume, *redirect])
                        days_old = int(options[0][3:])
                        listing, verbose = "/L" in options, "/V" in options
                        lines, left, count = expected(append, creation, stale, days_old, listing, verbose)
                        cutoff_day = (TODAY - datetime.timedelta(days=days_old)).date()
                        cutoff = (f"|07{'Listing' if listing else 'Deleting'} files last written on or before "
                                  f"|15{date(cutoff_day)}|07.\r\n")
                        report = cutoff if listing or verbose else ""
                        report += "".join(lines[n] for n in order if n in lines)
                        transcript = BANNER + report + (count if listing or verbose else "") + END
                        written = open(log, "rb").read() if os.path.exists(log) else b""
                        want = (EARLIER if append else b"") + plain(transcript).encode("latin-1")
                        problems = exit_problems(outcome, 0) + left_problems(folder, sorted(left))
                        if written != want:
                            problems += [f"LOG.TXT: expected {want!r}", f"         got      {written!r}"]
                        return problems
                    name = f"{system_name}; {volume_name}; {'>>' if append else '>'} LOG.TXT {' '.join(options)}"
                    cases.append((name, case))

    def untold(context):
        # The log is a file, but DosQueryFileInfo tells nothing of it: any
        # entry could be it, and every one that would go is kept, said so.
        root, folder = swept_folder(context)
        log = os.path.join(folder, "LOG.TXT")
        order = in_order(folder, ["LOG.TXT", *OTHERS])
        now = f"{TODAY.year}-{TODAY.month}-{TODAY.day}-12-0-0-0"
        outcome = run(context, root, cwd="WORK", parameters=["/D:30", "/V"], now=now,
                      system=["--fail-standard-info", "5", "--redirect-new", log])
        cutoff_day = (TODAY - datetime.timedelta(days=30)).date()
        kept = "".join(f"|07file: |15{n} {KEPT}\r\n" for n in order if n in ("OLD.TXT", "SAME.TXT"))
        transcript = (BANNER + f"|07Deleting files last written on or before |15{date(cutoff_day)}|07.\r\n" + kept +
                      "|070 files deleted; 2 kept.\r\n" + END)
        written = open(log, "rb").read() if os.path.exists(log) else b""
        want = plain(transcript).encode("latin-1")
        problems = exit_problems(outcome, 0) + left_problems(folder, ["LOG.TXT", *OTHERS])
        if written != want:
            problems += [f"LOG.TXT: expected {want!r}", f"         got      {written!r}"]
        return problems

    cases.append(("the log tells nothing of itself: > LOG.TXT /D:30 /V", untold))

    def errors_too(volume, told):
        # Standard error goes to ERR.TXT of the swept directory as well; it
        # stays as it was (nothing is refused), so where the volume keeps
        # creation stamps it is known exactly, else only may be it.
        def case(context):
            root = context.directory()
            folder = os.path.join(root, "WORK")
            os.mkdir(folder)
            errors = os.path.join(folder, "ERR.TXT")
            with open(errors, "wb") as f:
                f.write(b"x")
            os.utime(errors, (when(OLD_DAYS, 10), when(OLD_DAYS, 10)))
            log = os.path.join(context.scratch, "stdout.txt")
            outcome = run(context, root, cwd="WORK", parameters=["/D:30", "/V"], redirect=True, log_file=log,
                          now=f"{TODAY.year}-{TODAY.month}-{TODAY.day}-12-0-0-0",
                          system=[*volume, "--error", errors])
            line = b"" if told else b"file: ERR.TXT - kept (may be this run's output).\r\n"
            count = b"0 files deleted.\r\n" if told else b"0 files deleted; 1 kept.\r\n"
            written = open(log, "rb").read()
            problems = exit_problems(outcome, 0) + left_problems(folder, ["ERR.TXT"])
            if line + count not in written or (told and b"ERR.TXT" in written):
                problems.append(f"standard output: expected {line + count!r} in {written!r}")
            return problems
        return case

    cases.append(("2>> ERR.TXT, creation stamps: known exactly", errors_too([], True)))
    cases.append(("2>> ERR.TXT, no creation stamps: may be it", errors_too(["--no-creation-stamps"], False)))
    return cases
