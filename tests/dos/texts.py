"""agecut's texts as AGECUT.COM hands them to its console, colour codes
included (those of every real program: tests/support/transcripts.py), and
the checks of a session's outcome against them."""

import datetime
import re

import dosbox
import fixtures
from transcripts import MISSING_AGE, RULE, USAGE, banner, count, counted, date, deleted, plain, prompt, warning, mask_warning  # noqa: F401

BANNER = banner("[DOS 16bit]")
CUT_TAIL = "agecut-dos: the command line is too long and may have been cut; nothing was done\r\n"
END = "\r\n|07done!\r\nTime elapsed: #.## seconds\r\n"
BREAK = "^C\r\n"


def cutoff(days, listing=False):
    """The line under the rule of /V and /L: today minus days, as a date."""
    day = date(fixtures.today() - datetime.timedelta(days=days))
    return f"|07{'Listing' if listing else 'Deleting'} files last written on or before |15{day}|07.\r\n"


def listed(name, day, size):
    """A list run's line for a file last written on day (a date) of size bytes."""
    return f"|07file: |15{name}|07  {date(day)}  {counted(size, 'byte', 'bytes')} - would be deleted.\r\n"


def refused(name):
    return f"|07file: |15{name} |12- could not be deleted.\r\n"


def screen_problems(outcome, transcript):
    return dosbox.screen_differences(*dosbox.render(transcript), outcome)


def log_problems(outcome, transcript):
    """The redirected output against the transcript, "#" any digit."""
    pattern = re.escape(plain(transcript).encode("latin-1")).replace(b"\\#", b"#").replace(b"#", b"[0-9]")
    if re.fullmatch(pattern, outcome.log, re.DOTALL):
        return []
    return [f"log: expected {plain(transcript)!r}", f"     got      {outcome.log.decode('latin-1')!r}"]


def unordered_log_problems(outcome, head, lines, foot):
    """The redirected output as head, then lines in any order (a host
    folder lists its entries in the host's order), then foot ("#" any
    digit)."""
    log = outcome.log.decode("latin-1")
    ending = re.escape(plain(foot)).replace("\\#", "#").replace("#", "[0-9]")
    end = re.search(f"(?:{ending})\\Z", log, re.DOTALL)
    if log.startswith(plain(head)) and end:
        middle = log[len(plain(head)):end.start()]
        if sorted(middle.splitlines(keepends=True)) == sorted(plain(line) for line in lines):
            return []
    return [f"log: expected {plain(head)!r}", f"     then in any order {sorted(plain(line) for line in lines)!r}",
            f"     then {plain(foot)!r}", f"     got {log!r}"]


def exit_problems(outcome, code):
    if outcome.timed_out:
        return ["DOSBox did not finish in time"]
    return [] if outcome.exit_code == code else [f"exit code: expected {code}, got {outcome.exit_code}"]


def kept(name, reason):
    """The line of a file kept for a reason of the program's own."""
    return f"|07file: |15{name} |14- kept ({reason}).\r\n"


def count_kept(files, size=0, kept_files=0, listing=False):
    """The closing count of /V or /L with files kept for a reason."""
    line = count(files, size, listing=listing)
    return line[:-3] + f"; {kept_files:,} kept.\r\n" if kept_files else line
