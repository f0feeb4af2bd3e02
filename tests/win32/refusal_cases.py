"""The wine suite's share of the table of command-line refusals that every
program runs (tests/support/command_line_refusals.txt): agecut.exe's rows,
each with the parameters as wine's command line of them ("" an empty
parameter), standard output and error apart."""

from command_line_rows import rows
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
            line = row.text.encode("utf-8") + b"\r\n"
            if code != row.code:
                problems.append(f"exit code {code}, not {row.code}")
            if row.stream == "error":
                if errors != line:
                    problems.append(f"standard error: expected {line!r}, got {errors!r}")
                if output:
                    problems.append(f"standard output: expected nothing, got {output[:200]!r}")
            else:
                if errors:
                    problems.append(f"standard error: expected nothing, got {errors!r}")
                if b"\r\n" + line not in output:
                    problems.append(f"standard output: expected the line {line!r}, got {output!r}")
            expect_names(directory, ["old.txt"], problems)
            return problems
        found.append((row.name(), case))
    return found
