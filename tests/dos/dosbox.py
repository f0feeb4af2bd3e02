"""Runs AGECUT.COM in DOSBox, headless, and reads back what it left.

One session is one DOSBox process: drives mounted (host folders and FAT
images), a batch file that clears the screen, optionally puts keys into the
keyboard buffer with KEYS.COM, runs AGECUT.COM once, records its exit code
with `if errorlevel` (DOSBox's own exit code is always 0) and copies the
text screen with SCREEN.COM. Every session runs under `timeout -k`.
"""

import dataclasses
import os
import shutil
import subprocess
import tempfile

from transcripts import with_colour

TIME_ZONE = "CET-1CEST,M3.5.0,M10.5.0/3"
ROWS, COLUMNS = 25, 80
PROGRAMS = ("AGECUT.COM", "KEYS.COM", "SCREEN.COM")

CONFIG = """\
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cputype=386
cycles={cycles}
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
[joystick]
joysticktype=none
[dos]
keyboardlayout=none
[autoexec]
{mounts}
@call T:\\RUN.BAT
@exit
"""


@dataclasses.dataclass
class Mount:
    letter: str
    path: str
    image: bool = False  # a FAT floppy image rather than a host folder


@dataclasses.dataclass
class Session:
    mounts: list
    drive: str = "C"              # the drive and directory agecut runs in
    directory: str = "\\"
    tail: str = ""                # the command tail, leading blank included
    keys: str = ""                # KEYS.COM's tokens, when not empty
    log: str = ""                 # redirect standard output to this DOS path
    deadline: int = 60
    commands: list = None         # batch lines run instead of AGECUT.COM (its
                                  # exit code is then not recorded)
    fetch: tuple = ()             # names of files on T: to read back
    cycles: str = "fixed 30000"   # the emulated processor's speed


@dataclasses.dataclass
class Outcome:
    exit_code: int                # -1 when the batch recorded none
    cells: list                   # ROWS x COLUMNS of (character, attribute)
    cursor: tuple                 # (row, column) from 0
    log: bytes                    # the redirected output, if any
    timed_out: bool
    files: dict = dataclasses.field(default_factory=dict)  # fetched: name -> bytes


def exit_code_ladder():
    """A batch file that writes the exit code in force to T:\\EXIT.TXT."""
    lines = ["@echo off"]
    lines += [f"if errorlevel {code} goto c{code}" for code in range(255, 0, -1)]
    lines += ["echo 0> T:\\EXIT.TXT", "goto end"]
    for code in range(255, 0, -1):
        lines += [f":c{code}", f"echo {code}> T:\\EXIT.TXT", "goto end"]
    lines.append(":end")
    return lines


def write_batch(path, lines):
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("latin-1"))


def run(session, programs, dosbox="dosbox"):
    with tempfile.TemporaryDirectory(prefix="agecut-dosbox-") as root:
        tools = os.path.join(root, "tools")
        os.mkdir(tools)
        for name in PROGRAMS:
            shutil.copy(os.path.join(programs, name), tools)
        write_batch(os.path.join(tools, "CODE.BAT"), exit_code_ladder())
        batch = ["@echo off", "cls", f"{session.drive}:", f"cd {session.directory}"]
        if session.keys:
            batch.append(f"T:\\KEYS.COM {session.keys}")
        redirect = f" > {session.log}" if session.log else ""
        if session.commands is not None:
            batch += session.commands
        else:
            batch += [f"T:\\AGECUT.COM{session.tail}{redirect}", "call T:\\CODE.BAT"]
        batch.append("T:\\SCREEN.COM T:\\SCREEN.BIN")
        write_batch(os.path.join(tools, "RUN.BAT"), batch)

        mounts = [f'@mount t "{tools}"']
        for mount in session.mounts:
            kind = "imgmount" if mount.image else "mount"
            extra = " -t floppy" if mount.image else ""
            mounts.append(f'@{kind} {mount.letter.lower()} "{mount.path}"{extra}')
        config = os.path.join(root, "dosbox.conf")
        with open(config, "w") as f:
            f.write(CONFIG.format(mounts="\n".join(mounts), cycles=session.cycles))

        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", TZ=TIME_ZONE, HOME=root)
        command = ["timeout", "-k", "5", str(session.deadline), dosbox, "-conf", config]
        done = subprocess.run(command, env=env, cwd=root, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        timed_out = done.returncode in (124, 137)

        exit_code = -1
        code_file = os.path.join(tools, "EXIT.TXT")
        if os.path.exists(code_file):
            text = open(code_file, "rb").read().decode("latin-1").strip()
            exit_code = int(text) if text.isdigit() else -1
        screen = b""
        screen_file = os.path.join(tools, "SCREEN.BIN")
        if os.path.exists(screen_file):
            screen = open(screen_file, "rb").read()
        if len(screen) != 2 * ROWS * COLUMNS + 2:
            screen = bytes([32, 7] * ROWS * COLUMNS) + bytes([255, 255])
        cells = [[(chr(screen[2 * (r * COLUMNS + c)]), screen[2 * (r * COLUMNS + c) + 1]) for c in range(COLUMNS)]
                 for r in range(ROWS)]
        cursor = (screen[-2], screen[-1])
        log = b""
        if session.log.upper().startswith("T:\\"):
            log_file = os.path.join(tools, session.log[3:].upper())
            if os.path.exists(log_file):
                log = open(log_file, "rb").read()
        files = {}
        for name in session.fetch:
            path = os.path.join(tools, name)
            if os.path.exists(path):
                files[name] = open(path, "rb").read()
        return Outcome(exit_code, cells, cursor, log, timed_out, files)


# ---- The screen as agecut's texts should leave it -------------------------

def render(transcript, attribute=0x07):
    """The cells and cursor after transcript is written to a cleared screen.

    transcript is text as agecut hands it to its console, colour codes
    included: "|" and two digits, 1-15 the foreground, 16-23 the background.
    A line feed keeps the column, the screen wraps after column 80 and
    scrolls below row 25, and new rows take the screen's first colours.
    In expected text "#" stands for any digit.
    """
    blank = (" ", attribute)
    cells = [[blank] * COLUMNS for _ in range(ROWS)]
    row = column = 0

    def line_down():
        nonlocal row
        row += 1
        if row == ROWS:
            del cells[0]
            cells.append([blank] * COLUMNS)
            row = ROWS - 1

    position = 0
    while position < len(transcript):
        c = transcript[position]
        if c == "|":
            attribute = with_colour(attribute, transcript[position + 1:position + 3])
            position += 3
            continue
        if c == "\r":
            column = 0
        elif c == "\n":
            line_down()
        else:
            cells[row][column] = (c, attribute)
            column += 1
            if column == COLUMNS:
                column = 0
                line_down()
        position += 1
    return cells, (row, column)


def screen_differences(expected_cells, expected_cursor, outcome):
    """A readable list of the rows (and the cursor) that differ; empty if none."""
    def same(want, got):
        return want == got or (want[0] == "#" and got[0].isdigit() and want[1] == got[1])

    problems = []
    for r in range(ROWS):
        if all(same(expected_cells[r][c], outcome.cells[r][c]) for c in range(COLUMNS)):
            continue
        def show(row):
            text = "".join(ch for ch, _ in row).rstrip()
            colours = " ".join(f"{a:02X}" for _, a in row[:max(len(text), 1)])
            return f"{text!r} [{colours}]"
        problems.append(f"row {r}: expected {show(expected_cells[r])}")
        problems.append(f"        got      {show(outcome.cells[r])}")
    if expected_cursor != outcome.cursor:
        problems.append(f"cursor: expected {expected_cursor}, got {outcome.cursor}")
    return problems
