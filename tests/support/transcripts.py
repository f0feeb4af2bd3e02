"""What the suites of the real programs (tests/dos, tests/os2) share of
agecut's texts: each text as the program hands it to its console, colour
codes included ("|" and two digits, 1-15 the foreground, 16-23 the
background), with CR LF line ends, and how a colour code changes the
attribute. Each suite's texts.py adds its persona's tag and whatever its
program says differently."""

import re

RULE = "|08" + "-" * 80 + "\r\n"
USAGE = ("|07usage:  |15agecut [options] days old to delete\r\n"
         "\r\n"
         "|15options:\r\n"
         "  |07/D:xxx  Files older than xx days old will be deleted.\r\n"
         "  |07/V      Verbose mode. Output what is going on.\r\n"
         "  |07/P      Prompt for confirmation on delete of each file.\r\n"
         "  |07/L      List what would be deleted; delete nothing.\r\n"
         "  |07mask    Only files matching a mask (*, ?); several may be given.\r\n"
         "  |07/?      This help screen.\r\n")
MISSING_AGE = "|07You must specify /D:xx\r\n"


def banner(tag):
    """The banner and the rule, tag being the persona's ("[DOS 16bit]")."""
    return (f"\r\n|15agecut v0.2 :: delete files older than xxx - |15{tag}\r\n"
            "|07By the agecut developers. Deletes by last-write date; /? for help.\r\n" + RULE)


def warning(parameter):
    return f"|15Warning: |07{parameter} is not a valid parameter!\r\n"


def mask_warning(mask):
    """The warning for a mask that names a drive or a directory."""
    return f"|15Warning: |07{mask} is not a valid mask: it names a drive or directory!\r\n"


def deleted(name):
    return f"|07file: |15{name} |07- deleted.\r\n"


def date(day):
    return f"{day.month:02}-{day.day:02}-{day.year:04}"


def counted(number, one, many):
    return f"{number:,} {one if number == 1 else many}"


def count(files, size=0, refused=0, listing=False, listed_refusal="deleted"):
    """The closing count of /V (files deleted) or /L (files that would be);
    a list run's refusals "could not be " listed_refusal."""
    line = "|07" + counted(files, "file", "files") + (" would be deleted" if listing else " deleted")
    if files:
        line += f" ({counted(size, 'byte', 'bytes')})"
    if refused:
        line += f"; {refused:,} could not be " + (listed_refusal if listing else "deleted")
    return line + ".\r\n"


def prompt(name, echo):
    return f"|07Delete |15{name}|07 (Y/n)? |07{echo}\r\n"


def plain(transcript):
    """The transcript as redirected output shows it: no colour codes."""
    return re.sub(r"\|..", "", transcript)


def with_colour(attribute, code):
    """The attribute after the colour code "|" code (its two characters);
    a code that is not a colour leaves it as it was."""
    number = int(code) if re.fullmatch(r"[0-9]{2}", code) else 0
    if 1 <= number <= 15:
        return (attribute & 0x70) | number
    if 16 <= number <= 23:
        return (attribute & 0x8F) | ((number - 16) << 4)
    return attribute
