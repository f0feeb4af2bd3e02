"""The sweep on a fixture: the banner, /D with /V, /L against the real
run, the silent run."""

from fixtures import checked, expect_names, make, names

OLD = ["a.txt", "b.log", "noext"]
NEW = ["new.txt"]


def banner(context):
    problems = []
    directory = context.directory()
    code, output = checked(context.wine.run(["/?"], directory), problems)
    lines = output.splitlines()
    if len(lines) < 2 or not lines[1].startswith("agecut v") or not lines[1].endswith(" - [Windows 64bit]"):
        problems.append(f"no banner with its tag in {output[:200]!r}")
    return problems


def verbose(context):
    problems = []
    directory = context.directory()
    make(directory, OLD, NEW)
    code, output = checked(context.wine.run(["/D:30", "/V"], directory), problems)
    if code != 0:
        problems.append(f"exit code {code}")
    for name in OLD:
        if f"file: {name} - deleted." not in output:
            problems.append(f"no line for {name}")
    if "new.txt" in output:
        problems.append("the new file was reported")
    if "3 files deleted (6 bytes)." not in output:
        problems.append(f"no count in {output!r}")
    expect_names(directory, NEW, problems)
    return problems


def silent(context):
    problems = []
    directory = context.directory()
    make(directory, OLD, NEW)
    code, output = checked(context.wine.run(["/D:30"], directory), problems)
    if code != 0:
        problems.append(f"exit code {code}")
    if "file:" in output:
        problems.append(f"a silent run named files: {output!r}")
    expect_names(directory, NEW, problems)
    return problems


def listing(context):
    """/L deletes nothing and names exactly what the real run deletes."""
    problems = []
    directory = context.directory()
    make(directory, OLD + ["c.dat"], NEW)
    code, output = checked(context.wine.run(["/D:30", "/L"], directory), problems)
    if code != 0:
        problems.append(f"exit code {code}")
    listed = sorted(line.split()[1] for line in output.splitlines() if line.startswith("file: "))
    if names(directory) != sorted(OLD + ["c.dat"] + NEW):
        problems.append(f"/L deleted something: {names(directory)}")
    code, output = checked(context.wine.run(["/D:30", "/V"], directory), problems)
    deleted = sorted(line.split()[1] for line in output.splitlines() if line.endswith(" - deleted."))
    if not listed or listed != deleted:
        problems.append(f"/L listed {listed}, the run deleted {deleted}")
    expect_names(directory, NEW, problems)
    return problems


def redirected_stand_ins(context):
    """Redirected, the output is UTF-8 with the console's stand-ins: what
    steers or shows as nothing is "?", a visible character is itself."""
    problems = []
    directory = context.directory()
    drawn = {"rlo\u202e.txt": "rlo?.txt", "zw\u200bsp.txt": "zw?sp.txt", "ps\u2029x.txt": "ps?x.txt",
             "bom\ufeff.txt": "bom?.txt", "caf\u00e9 \u20ac.txt": "caf\u00e9 \u20ac.txt"}
    make(directory, list(drawn))
    code, output = checked(context.wine.run(["/D:30", "/L"], directory), problems)
    if code != 0:
        problems.append(f"exit code {code}")
    listed = sorted(line.split("  ")[0] for line in output.splitlines() if line.startswith("file: "))
    expected = sorted(f"file: {name}" for name in drawn.values())
    if listed != expected:
        problems.append(f"listed {listed}, not {expected}")
    expect_names(directory, sorted(drawn), problems)
    return problems


def cases():
    return [
        ("the banner carries [Windows 64bit]", banner),
        ("/D:30 /V deletes the old files and names them", verbose),
        ("/D:30 deletes without a word", silent),
        ("/L lists what the real run deletes, and deletes nothing", listing),
        ("redirected output draws the console's stand-ins", redirected_stand_ins),
    ]
