"""agecut's texts as AGECUT.EXE hands them to its console, colour codes
included."""

import datetime

import session

RULE = "|08" + "-" * 80 + "\r\n"
BANNER = ("\r\n|15agecut v0.2 :: delete files older than xxx - |15[OS/2 32bit]\r\n"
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
# The runner's clock stands still, so every run takes no time at all.
END = "\r\n|07done!\r\nTime elapsed: 0.00 seconds\r\n"


def end(elapsed):
    return f"\r\n|07done!\r\nTime elapsed: {elapsed} seconds\r\n"


# What a refusal line says after the name, by the OS/2 error number.
REASONS = {5: " (access denied)", 19: " (read-only)", 32: " (in use)", 33: " (in use)", 29: " (I/O error)",
           30: " (I/O error)"}


def refused(name, error=5, listing=False):
    what = "could not be looked at" if listing else "could not be deleted"
    return f"|07file: |15{name} |12- {what}{REASONS.get(error, '')}.\r\n"


def warning(parameter):
    return f"|15Warning: |07{parameter} is not a valid parameter!\r\n"


def deleted(name):
    return f"|07file: |15{name} |07- deleted.\r\n"


def date(day):
    return f"{day.month:02}-{day.day:02}-{day.year:04}"


def cutoff(days, listing=False):
    day = date(session.NOW.date() - datetime.timedelta(days=days))
    return f"|07{'Listing' if listing else 'Deleting'} files last written on or before |15{day}|07.\r\n"


def counted(number, one, many):
    return f"{number:,} {one if number == 1 else many}"


def listed(name, days_old, size):
    day = session.NOW.date() - datetime.timedelta(days=days_old)
    return f"|07file: |15{name}|07  {date(day)}  {counted(size, 'byte', 'bytes')} - would be deleted.\r\n"


def count(files, size=0, refused=0, listing=False):
    line = "|07" + counted(files, "file", "files") + (" would be deleted" if listing else " deleted")
    if files:
        line += f" ({counted(size, 'byte', 'bytes')})"
    if refused:
        line += f"; {refused:,} could not be " + ("looked at" if listing else "deleted")
    return line + ".\r\n"


def prompt(name, echo):
    return f"|07Delete |15{name}|07 (Y/n)? |07{echo}\r\n"


def prompt_open(name):
    return f"|07Delete |15{name}|07 (Y/n)? "
