"""The OS/2 suite's table of dates in local time: OS/2 keeps a file's date
and time as the local time of its writing, and the clock in local time
too, so a file is judged and listed by its local date, in the season it was
written in, wherever that date differs from the one in UTC."""

import datetime
import os
import time

from cases import folder_with, in_order, left_problems, run
from session import NOW, exit_problems, screen_problems
from texts import BANNER, END, count, cutoff, listed


def written_at(path, local, zone):
    """Sets path's last-write time to the local time local in zone."""
    saved = os.environ.get("TZ")
    os.environ["TZ"] = zone
    time.tzset()
    try:
        when = time.mktime(local.timetuple())
    finally:
        if saved is None:
            del os.environ["TZ"]
        else:
            os.environ["TZ"] = saved
        time.tzset()
    os.utime(path, (when, when))


def at(days_before, hour, minute=0):
    day = NOW.date() - datetime.timedelta(days=days_before)
    return datetime.datetime(day.year, day.month, day.day, hour, minute)


# (zone, {name: (days before the runner's day, hour)}, /D:days, names listed).
# East of Greenwich a file written just after local midnight is a day
# older in UTC; west of it one written late in the evening is a day
# younger; under summer time the offset is the one of the file's season.
ZONE_TABLE = [
    ("EAST-9", {"OLD.TXT": (30, 1), "YOUNG.TXT": (29, 1)}, 30, ["OLD.TXT"]),
    ("WEST+9", {"OLD.TXT": (30, 22), "YOUNG.TXT": (29, 22)}, 30, ["OLD.TXT"]),
    ("CET-1CEST,M3.5.0,M10.5.0/3", {"WINTER.TXT": (156, 0), "SUMMER.TXT": (1, 1), "TODAY.TXT": (0, 0)}, 1,
     ["WINTER.TXT", "SUMMER.TXT"]),
]


def zone_cases():
    cases = []
    for zone, files, days, shown in ZONE_TABLE:
        def case(context, zone=zone, files=files, days=days, shown=shown):
            root, folder = folder_with(context, {name: 0 for name in files})
            for name, (before, hour) in files.items():
                written_at(os.path.join(folder, name), at(before, hour, 30), zone)
            order = in_order(folder, shown)
            outcome = run(context, root, cwd="WORK", parameters=["/L", f"/D:{days}"], tz=zone)
            transcript = (BANNER + cutoff(days, listing=True) + "".join(listed(n, files[n][0], 1) for n in order) +
                          count(len(order), len(order), listing=True) + END)
            return (exit_problems(outcome, 0) + screen_problems(outcome, transcript) +
                    left_problems(folder, list(files)))
        cases.append((zone, case))
    return cases
