"""The rows of command_line_refusals.txt (read there for their form) for
the suites of the real programs: the rows that name a program, each with
its parameters expanded."""

import os
import re

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "command_line_refusals.txt")
GROUPS = {"all": {"agecut-dos", "agecut-os2", "AGECUT.COM", "AGECUT.EXE", "agecut.exe"},
          "dos": {"agecut-dos", "AGECUT.COM"},
          "os2": {"agecut-os2", "AGECUT.EXE"}}


class Row:
    def __init__(self, parameters, stream, code, text):
        self.parameters, self.stream, self.code, self.text = parameters, stream, code, text

    def name(self):
        shown = " ".join(self.parameters)
        return shown if len(shown) <= 40 else f"{shown[:30]}... ({len(shown)} characters)"


def expand(text):
    return re.sub(r"\{(\d+)\*([^}]*)\}", lambda m: m.group(2) * int(m.group(1)), text)


def rows(program):
    """The rows for program ("AGECUT.COM", "AGECUT.EXE", "agecut.exe")."""
    found = []
    with open(TABLE, encoding="ascii") as table:
        for line in table:
            if not line.strip() or line.startswith("#"):
                continue
            programs, parameters, stream, code, text = [field.strip() for field in line.split("|", 4)]
            named = set()
            for word in programs.split():
                named |= GROUPS.get(word, {word})
            if program in named:
                found.append(Row(expand(parameters).split(), stream, int(code), text))
    return found
