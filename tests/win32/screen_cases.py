"""The console cell by cell: screen.exe runs agecut.exe on wine's console
(on a terminal) and dumps each row's characters and attributes; the
colours must be those of the text-mode programs, and a name that holds
control characters shows them as "?"."""

import os
import subprocess

from fixtures import make
from terminal import Session


def windows_path(context, path):
    return subprocess.run(["winepath", "-w", path], env=context.wine.env, capture_output=True, timeout=60,
                          check=True).stdout.decode().strip()


def dump(context, directory, arguments):
    """The rows as (text, attributes) pairs, and the exit code."""
    target = os.path.join(context.scratch, f"dump{context.count}.txt")
    session = Session(context.wine, [windows_path(context, target), windows_path(context, context.wine.program("agecut.exe"))]
                      + arguments, directory, program="screen.exe")
    code = session.finish()
    with open(target, encoding="utf-8") as handle:
        lines = handle.read().split("\n")
    rows = []
    for i in range(0, len(lines) - 1, 2):
        text, attributes = lines[i], lines[i + 1]
        rows.append((text, [int(attributes[j:j + 2], 16) for j in range(0, len(attributes), 2)]))
    return rows, code


def attributes_of(rows, starting, word):
    """The attributes of the cells of word in the first row that starts with
    starting."""
    for text, attributes in rows:
        if text.startswith(starting):
            at = text.find(word)
            if at >= 0:
                return attributes[at:at + len(word)]
    return None


def colours(context):
    problems = []
    directory = context.directory()
    make(directory, ["a.txt"])
    rows, code = dump(context, directory, ["/D:30", "/V"])
    if code != 0:
        problems.append(f"exit code {code}")
    expected = [
        ("agecut v", "agecut v0.2", 0x0F),   # the banner in white
        ("agecut v", "[Windows 64bit]", 0x0F),
        ("By the", "By the agecut developers.", 0x07),
        ("-----", "-----", 0x08),            # the rule in dark grey
        ("Deleting", "Deleting files", 0x07),
        ("file: a.txt", "file: ", 0x07),
        ("file: a.txt", "a.txt", 0x0F),      # the name in white
        ("file: a.txt", "- deleted.", 0x07),
    ]
    for starting, word, attribute in expected:
        cells = attributes_of(rows, starting, word)
        if cells is None:
            problems.append(f"no {word!r} on a row starting {starting!r}: {[r[0].rstrip() for r in rows]}")
        elif any(cell != attribute for cell in cells):
            problems.append(f"{word!r} in {[hex(c) for c in cells]}, not {attribute:#04x}")
    return problems


def control_characters(context):
    """A name with a bidirectional control (which would show it reversed),
    a C1 control, or a character that shows as nothing or breaks the line
    is drawn with "?" for it: nothing steers the console, and two different
    names never look alike. (A unix name with a C0 control is not listed by
    wine at all.)"""
    problems = []
    directory = context.directory()
    names = [
        ("evil\u202etxt.exe", "evil?txt.exe"),  # right-to-left override
        ("c1\u0085x.txt", "c1?x.txt"),  # C1 control (next line)
        ("zw\u200bsp.txt", "zw?sp.txt"),  # zero-width space
        ("ls\u2028ep.txt", "ls?ep.txt"),  # line separator
        ("vs\ufe0fel.txt", "vs?el.txt"),  # variation selector 16
        ("tag\U000e0041.txt", "tag?.txt"),  # tag latin capital A
        ("caf\u00e9.txt", "caf\u00e9.txt"),  # a visible character, as it is
    ]
    make(directory, [name for name, _ in names])
    rows, code = dump(context, directory, ["/D:30", "/V"])
    shown = sorted(text.rstrip() for text, _ in rows if text.startswith("file: "))
    expected = sorted(f"file: {drawn} - deleted." for _, drawn in names)
    if shown != expected:
        problems.append(f"shown {shown}, not {expected}")
    return problems


def cases():
    return [
        ("the banner, the rule, a report line: colours cell by cell", colours),
        ("control characters in a name are drawn as ?", control_characters),
    ]
