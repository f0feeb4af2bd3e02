"""agecut's texts as AGECUT.EXE hands them to its console, colour codes
included (those of every real program: tests/support/transcripts.py)."""

import datetime

import session
from transcripts import MISSING_AGE, RULE, USAGE, banner, counted, date, deleted, prompt, warning, mask_warning  # noqa: F401
import transcripts

BANNER = banner("[OS/2 32bit]")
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


def cutoff(days, listing=False):
    day = date(session.NOW.date() - datetime.timedelta(days=days))
    return f"|07{'Listing' if listing else 'Deleting'} files last written on or before |15{day}|07.\r\n"


def listed(name, days_old, size):
    day = session.NOW.date() - datetime.timedelta(days=days_old)
    return f"|07file: |15{name}|07  {date(day)}  {counted(size, 'byte', 'bytes')} - would be deleted.\r\n"


def count(files, size=0, refused=0, listing=False):
    """The closing count; a list run's refusals could not be looked at."""
    return transcripts.count(files, size, refused, listing, listed_refusal="looked at")


def prompt_open(name):
    return f"|07Delete |15{name}|07 (Y/n)? "
