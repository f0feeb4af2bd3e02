"""One run of AGECUT.EXE under os2run, and the checks of its outcome: the
80x25 screen cell by cell against the transcript rendered as the console
draws it, the redirected output, the exit code and the files left."""

import datetime
import os
import subprocess
import time

from transcripts import plain, with_colour  # noqa: F401

ROWS, COLUMNS = 25, 80
# The runner's fixed clock: every case runs on this day, at this time.
NOW = datetime.datetime(2026, 6, 15, 12, 0, 0)
NOW_OPTION = "2026-6-15-12-0-0-0"
ENDED_BY_SYSTEM, REFUSED = 240, 241


class Outcome:
    def __init__(self, code, screen, cursor, log, stderr):
        self.code, self.screen, self.cursor, self.log, self.stderr = code, screen, cursor, log, stderr


def run(runner, program, scratch, *, root, cwd="", parameters=(), line=None, keys="", redirect=False,
        break_at_delete=0, attribute=0x07, cursor=(0, 0), now=NOW_OPTION, tick=0, deny_delete=None,
        fail_find_first=0, fail_find_next=0, change_at_key=None, tz=None, log_file=None, system=(),
        timeout=30):
    """Runs the program in root/cwd (C:\\cwd) and gives its Outcome; tz is
    the host time zone the runner turns file times into local time by;
    system, further options of the runner (how its OS/2 behaves)."""
    screen_file = os.path.join(scratch, "screen.bin")
    own_log = log_file is None
    log_file = log_file or os.path.join(scratch, "stdout.txt")
    for stale in (screen_file, log_file) if own_log else (screen_file,):
        if os.path.exists(stale):
            os.remove(stale)
    command = [runner, "--root", root, "--screen", screen_file, "--now", now, "--tick", str(tick),
               "--attribute", f"{attribute:02x}", "--cursor", f"{cursor[0]},{cursor[1]}"]
    if cwd:
        command += ["--cwd", cwd]
    if keys:
        command += ["--keys", keys]
    if redirect:
        command += ["--redirect", log_file]
    if deny_delete:
        command += ["--deny-delete", deny_delete]
    if change_at_key:
        command += ["--change-at-key", change_at_key]
    if fail_find_first:
        command += ["--fail-find-first", str(fail_find_first)]
    if fail_find_next:
        command += ["--fail-find-next", str(fail_find_next)]
    if break_at_delete:
        command += ["--break-at-delete", str(break_at_delete)]
    if line is not None:
        command += ["--line", line]
    command += list(system)
    command += [program, *parameters]
    env = dict(os.environ, TZ=tz) if tz else None
    done = subprocess.run(command, capture_output=True, timeout=timeout, env=env)
    cells, where = [], (0, 0)
    if os.path.exists(screen_file):
        data = open(screen_file, "rb").read()
        cells = [[(data[2 * (r * COLUMNS + c)], data[2 * (r * COLUMNS + c) + 1]) for c in range(COLUMNS)]
                 for r in range(ROWS)]
        where = (data[4000], data[4001])
    log = open(log_file, "rb").read() if own_log and os.path.exists(log_file) else b""
    return Outcome(done.returncode, cells, where, log, done.stderr.decode("latin-1"))


def render(transcript, attribute=0x07, cursor=(0, 0)):
    """The screen a transcript (text with colour codes) leaves, drawn as the
    program's console draws it from cursor on a screen of attribute."""
    cells = [[(32, attribute) for _ in range(COLUMNS)] for _ in range(ROWS)]
    start = attribute & 0x7F
    colour = start
    row, column = cursor
    i = 0

    def line_down():
        nonlocal row
        if row + 1 < ROWS:
            row += 1
        else:
            del cells[0]
            cells.append([(32, start) for _ in range(COLUMNS)])

    while i < len(transcript):
        c = transcript[i]
        if c == "|":
            colour = with_colour(colour, transcript[i + 1:i + 3])
            i += 3
            continue
        i += 1
        if c == "\r":
            column = 0
        elif c == "\n":
            line_down()
        elif c == "\b":
            column = max(0, column - 1)
        else:
            cells[row][column] = (ord(c), colour)
            column += 1
            if column == COLUMNS:
                column = 0
                line_down()
    return cells, (row, column)


def text_of(cells, row):
    return "".join(chr(ch) for ch, _ in cells[row]).rstrip()


def screen_problems(outcome, transcript, attribute=0x07, cursor=(0, 0)):
    """Every cell whose character or attribute differs, and the cursor."""
    if not outcome.screen:
        return ["no screen was written"]
    expected, where = render(transcript, attribute, cursor)
    problems = []
    for r in range(ROWS):
        for c in range(COLUMNS):
            if outcome.screen[r][c] != expected[r][c]:
                got, want = outcome.screen[r][c], expected[r][c]
                problems.append(f"row {r + 1}: expected {text_of(expected, r)!r}")
                problems.append(f"        got      {text_of(outcome.screen, r)!r}")
                problems.append(f"        first difference in column {c + 1}: "
                                f"expected {chr(want[0])!r} in {want[1]:02X}h, got {chr(got[0])!r} in {got[1]:02X}h")
                break
        if len(problems) >= 9:
            break
    if not problems and outcome.cursor != where:
        problems.append(f"cursor: expected row {where[0] + 1} column {where[1] + 1}, "
                        f"got row {outcome.cursor[0] + 1} column {outcome.cursor[1] + 1}")
    return problems


def log_problems(outcome, transcript):
    expected = plain(transcript).encode("latin-1")
    if outcome.log == expected:
        return []
    return [f"standard output: expected {expected!r}", f"                 got      {outcome.log!r}"]


def exit_problems(outcome, code):
    if outcome.code == code:
        return []
    problem = [f"exit code: expected {code}, got {outcome.code}"]
    if outcome.stderr:
        problem.append("runner: " + outcome.stderr.strip())
    return problem


def make_file(path, days_old, size=1):
    """A file last written days_old days before the runner's day (at noon,
    local time)."""
    with open(path, "wb") as f:
        f.write(b"x" * size)
    when = time.mktime((NOW - datetime.timedelta(days=days_old)).timetuple())
    os.utime(path, (when, when))


def make_file_on(path, day):
    with open(path, "wb") as f:
        f.write(b"x")
    when = time.mktime(datetime.datetime(day.year, day.month, day.day, 12).timetuple())
    os.utime(path, (when, when))


def set_attribute(path, attribute):
    """The OS/2 attribute byte the runner reads (hidden 02h, system 04h)."""
    os.setxattr(path, "user.os2.attr", bytes([attribute]))


def attributes_kept(scratch):
    """Whether the file system keeps the extended attribute the runner
    reads the hidden and system bits from."""
    probe = os.path.join(scratch, "probe")
    open(probe, "wb").close()
    try:
        set_attribute(probe, 0x02)
        return True
    except OSError:
        return False
    finally:
        os.remove(probe)
