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


def stream_problems(row, output, errors, expected_errors, errors_name="standard error", encoding="latin-1"):
    """Where row's line went wrong: an "error" row's line must be all that
    reached standard error (errors, which must equal expected_errors, in
    whatever form the suite sees it) with nothing on standard output; any
    other row's line must stand whole on a line of standard output (output,
    bytes) with nothing on standard error."""
    problems = []
    line = row.text.encode(encoding) + b"\r\n"
    if row.stream == "error":
        if errors != expected_errors:
            problems.append(f"{errors_name}: expected {expected_errors!r}, got {errors!r}")
        if output:
            problems.append(f"standard output: expected nothing, got {output[:200]!r}")
    else:
        if errors:
            problems.append(f"{errors_name}: expected nothing, got {errors!r}")
        if b"\r\n" + line not in output:
            problems.append(f"standard output: expected the line {line!r}, got {output!r}")
    return problems
