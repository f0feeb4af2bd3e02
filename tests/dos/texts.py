"""agecut's texts as it hands them to its console, colour codes included,
and the checks of a session's outcome against them."""

import datetime
import re

import dosbox
import fixtures

RULE = "|08" + "-" * 80 + "\r\n"
BANNER = ("\r\n|15agecut v0.2 :: delete files older than xxx - |15[DOS 16bit]\r\n"
          "|07By the agecut developers. Deletes by last-write date; /? for help.\r\n" + RULE)
USAGE = ("|07usage:  |15agecut [options] days old to delete\r\n"
         "\r\n"
         "|15options:\r\n"
         "  |07/D:xxx  Files older than xx days old will be deleted.\r\n"
         "  |07/V      Verbose mode. Output what is going on.\r\n"
         "  |07/P      Prompt for confirmation on delete of each file.\r\n"
         "  |07/L      List what would be deleted; delete nothing.\r\n"
         "  |07/?      This help screen.\r\n")
MISSING_AGE = "|07You must specify /D:xx\r\n"
CUT_TAIL = "|12agecut: the command line is too long and may have been cut; nothing was done.\r\n"
END = "\r\n|07done!\r\nTime elapsed: #.## seconds\r\n"
BREAK = "^C\r\n"


def warning(parameter):
    return f"|15Warning: |07{parameter} is not a valid parameter!\r\n"


def deleted(name):
    return f"|07file: |15{name} |07- deleted.\r\n"


def date(day):
    return f"{day.month:02}-{day.day:02}-{day.year:04}"


def cutoff(days, listing=False):
    """The line under the rule of /V and /L: today minus days, as a date."""
    day = date(fixtures.today() - datetime.timedelta(days=days))
    return f"|07{'Listing' if listing else 'Deleting'} files last written on or before |15{day}|07.\r\n"


def counted(number, one, many):
    return f"{number:,} {one if number == 1 else many}"


def listed(name, day, size):
    """A list run's line for a file last written on day (a date) of size bytes."""
    return f"|07file: |15{name}|07  {date(day)}  {counted(size, 'byte', 'bytes')} - would be deleted.\r\n"


def count(files, size=0, refused=0, listing=False):
    """The closing count of /V (files deleted) or /L (files that would be)."""
    line = "|07" + counted(files, "file", "files") + (" would be deleted" if listing else " deleted")
    if files:
        line += f" ({counted(size, 'byte', 'bytes')})"
    if refused:
        line += f"; {refused:,} could not be deleted"
    return line + ".\r\n"


def refused(name):
    return f"|07file: |15{name} |12- could not be deleted.\r\n"


def prompt(name, echo):
    return f"|07Delete |15{name}|07 (Y/n)? |07{echo}\r\n"


def plain(transcript):
    """The transcript as redirected output shows it: no colour codes."""
    return re.sub(r"\|..", "", transcript)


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
