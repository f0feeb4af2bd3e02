"""The wine suite's share of the table of command-line refusals that every
program runs (tests/support/command_line_refusals.txt): agecut.exe's rows,
each with the parameters as wine's command line of them ("" an empty
parameter), standard output and error apart."""

from command_line_rows import rows, stream_problems
from fixtures import expect_names, make


def cases():
    found = []
    for row in rows("agecut.exe"):
        def case(context, row=row):
            problems = []
            directory = context.directory()
            make(directory, ["old.txt"])
            parameters = ["" if p == '""' else p for p in row.parameters]
            code, output, errors = context.wine.run(parameters, directory)
            if code != row.code:
                problems.append(f"exit code {code}, not {row.code}")
            line = row.text.encode("utf-8") + b"\r\n"
            problems += stream_problems(row, output, errors, line, encoding="utf-8")
            expect_names(directory, ["old.txt"], problems)
            return problems
        found.append((row.name(), case))
    return found
