"""Name masks by Windows' rule, and the command line: an empty parameter,
a parameter too long for a text, a quoted mask with a blank."""

from fixtures import checked, expect_names, make, names

NAMES = ["a.txt", "a.txt.bak", "noext", "b.htm", "b.html", "x.y.z", "my file.log"]


def mask(masks, kept_wanted):
    def case(context):
        problems = []
        directory = context.directory()
        make(directory, NAMES)
        code, output = checked(context.wine.run(["/D:30"] + masks, directory), problems)
        if code != 0:
            problems.append(f"exit code {code}: {output[-300:]!r}")
        expect_names(directory, kept_wanted, problems)
        return problems
    return case


def empty_parameter(context):
    """An explicit empty parameter asks for the usage text: nothing deleted."""
    problems = []
    directory = context.directory()
    make(directory, ["a.txt"])
    code, output = checked(context.wine.run(["/D:30", ""], directory), problems)
    if "usage:" not in output or " - deleted." in output:
        problems.append(f"no usage text: {output!r}")
    expect_names(directory, ["a.txt"], problems)
    return problems


def too_long(context):
    """A parameter longer than 255 characters is refused whole (exit 64):
    cut, it could be another mask."""
    problems = []
    directory = context.directory()
    make(directory, ["a.txt"])
    done = context.wine.run(["/D:30", "a" * 300 + "*"], directory)
    code, output, errors = done
    if code != 64:
        problems.append(f"exit code {code}, not 64")
    if b"255 characters" not in errors or b"nothing was done" not in errors:
        problems.append(f"standard error {errors!r}")
    expect_names(directory, ["a.txt"], problems)
    return problems


def cases():
    keep_all = sorted(NAMES)
    return [
        ("*.* takes every name, one without a dot too", mask(["*.*"], [])),
        ("*. takes the names without an extension", mask(["*."], sorted(set(NAMES) - {"noext"}))),
        ("*.htm takes no .html (no 8.3 names)", mask(["*.htm"], sorted(set(NAMES) - {"b.htm"}))),
        ("*.tx? takes a.txt, not a.txt.bak", mask(["*.tx?"], sorted(set(NAMES) - {"a.txt"}))),
        ("a? takes no a.txt", mask(["a?"], keep_all)),
        ("*.y.* and a quoted mask with a blank", mask(["*.y.*", "my file.log"],
                                                      sorted(set(NAMES) - {"x.y.z", "my file.log"}))),
        ("an empty parameter asks for the usage text", empty_parameter),
        ("a parameter past 255 characters is refused", too_long),
    ]
