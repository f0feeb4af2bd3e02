"""The OS/2 suite's share of the table of command-line refusals that every
program runs (tests/support/command_line_refusals.txt): AGECUT.EXE's rows,
each run with standard output and standard error redirected to files of
their own, and the parameters as one command line."""

import os

from cases import folder_with, left_problems, run
from command_line_rows import rows, stream_problems
from session import exit_problems


def refusal_cases():
    cases = []
    for row in rows("AGECUT.EXE"):
        def case(context, row=row):
            root, folder = folder_with(context, {"OLD.TXT": 400})
            errors = os.path.join(context.scratch, "stderr.txt")
            if os.path.exists(errors):
                os.remove(errors)
            outcome = run(context, root, cwd="WORK", line=" ".join(row.parameters), redirect=True,
                          system=["--error", errors])
            written = open(errors, "rb").read() if os.path.exists(errors) else b""
            line = row.text.encode("latin-1") + b"\r\n"
            return (exit_problems(outcome, row.code) + left_problems(folder, ["OLD.TXT"])
                    + stream_problems(row, outcome.log, written, line))
        cases.append((row.name(), case))
    return cases
