"""The OS/2 suite's table of names: bytes above 7Fh shown as the code
page's characters, a name longer than a screen line, and names no OS/2
file system takes (a bar, which the program's own texts use for colour
codes; a wildcard), which a foreign directory could still list: never
handed to the system, they are left alone without a word."""

import os

from cases import folder_with, left_problems, run
from session import exit_problems, log_problems, screen_problems
from texts import BANNER, END, count, cutoff, deleted, listed

# (what the case shows, the name's bytes on disk, whether it is taken).
NAME_TABLE = [
    ("bytes above 7Fh", b"\xe9t\xe9 \x9a.TXT", True),
    ("longer than a screen line", b"long " * 38 + b"name.txt", True),
    ("a bar and digits", b"A|12B.TXT", False),
    ("a wildcard", b"A*.TXT", False),
]


def name_cases():
    cases = []
    for what, name, taken in NAME_TABLE:
        text = name.decode("latin-1")  # as the screen shows it: one character a byte

        def deleting(context, name=name, text=text, taken=taken):
            root, folder = folder_with(context, {"OLD.TXT": 40})
            os.rename(os.path.join(folder, "OLD.TXT"), os.path.join(os.fsencode(folder), name))
            outcome = run(context, root, cwd="WORK", parameters=["/D:40", "/V"], redirect=True)
            said = deleted(text) + count(1, 1) if taken else count(0)
            return (exit_problems(outcome, 0) + log_problems(outcome, BANNER + cutoff(40) + said + END) +
                    left_problems(folder, [] if taken else [os.fsdecode(name)]))

        def listing(context, name=name, text=text, taken=taken):
            root, folder = folder_with(context, {"OLD.TXT": 40, "NEW.TXT": 1})
            os.rename(os.path.join(folder, "OLD.TXT"), os.path.join(os.fsencode(folder), name))
            outcome = run(context, root, cwd="WORK", parameters=["/L", "/D:40"])
            said = listed(text, 40, 1) + count(1, 1, listing=True) if taken else count(0, listing=True)
            transcript = BANNER + cutoff(40, listing=True) + said + END
            return (exit_problems(outcome, 0) + screen_problems(outcome, transcript) +
                    left_problems(folder, [os.fsdecode(name), "NEW.TXT"]))
        cases.append((f"{what}: deleted, /V redirected", deleting))
        cases.append((f"{what}: listed on the screen", listing))
    return cases
