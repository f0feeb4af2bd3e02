"""What the suites of the real programs (tests/dos, tests/os2) share of
their running: the exit code of a suite that cannot run here, the scratch
directory of each case, and how a case's outcome is reported."""

import os

SKIPPED = 77  # CTest's SKIP_RETURN_CODE


class Context:
    """What every case needs: scratch, the suite's temporary directory, and
    the suite's own fields (its programs, its emulator), given by name."""

    def __init__(self, scratch, **fields):
        self.scratch = scratch
        self.count = 0
        for name, value in fields.items():
            setattr(self, name, value)

    def directory(self):
        """A new empty directory of its own for a case."""
        self.count += 1
        path = os.path.join(self.scratch, f"case{self.count}")
        os.mkdir(path)
        return path


def report(name, problems):
    """Prints the case's line and its problems; whether it passed."""
    print(("ok    " if not problems else "FAIL  ") + name, flush=True)
    for line in problems:
        print("      " + line)
    return not problems


def skip(name, reason):
    print(f"skip  {name}: {reason}", flush=True)
