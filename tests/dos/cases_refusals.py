"""The DOSBox suite's share of the table of command-line refusals that
every program runs (tests/support/command_line_refusals.txt): AGECUT.COM's
rows, each run with standard output redirected to a file, so that what
reaches the screen is standard error, which DOS's shell cannot redirect."""

import dosbox
from cases_console import folder_with, left_in, run
from command_line_rows import rows, stream_problems
from texts import exit_problems


def refusal_cases():
    def case(row):
        def check(context):
            folder = folder_with(context, {"old": 400})
            outcome = run(context, mounts=[dosbox.Mount("C", folder)], tail="".join(" " + p for p in row.parameters),
                          log="T:\\OUT.TXT")
            problems = exit_problems(outcome, row.code)
            if left_in(folder) != ["old"]:
                problems.append(f"files: {left_in(folder)}")
            screen = [line for line in ("".join(c for c, _ in cells).rstrip() for cells in outcome.cells) if line]
            problems += stream_problems(row, outcome.log, screen, [row.text], errors_name="the screen (standard error)")
            return problems
        return check

    return [(row.name(), case(row)) for row in rows("AGECUT.COM")]
