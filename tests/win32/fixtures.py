"""Fixtures of the wine suite: directories of old and new files, and the
checks every run shares."""

import os
import time

OLD = time.time() - 400 * 86400  # well past /D:30
NEW = time.time() - 3600


class Skipped(Exception):
    """A case this machine cannot show, with the reason."""


def make(directory, old=(), new=(), content=b"x\n"):
    """Creates the old and new files of a fixture (names are str)."""
    for names, when in ((old, OLD), (new, NEW)):
        for name in names:
            path = os.path.join(directory, name)
            with open(path, "wb") as handle:
                handle.write(content)
            os.utime(path, (when, when))


def names(directory):
    return sorted(os.listdir(directory))


def text(output):
    return output.decode("utf-8", "replace").replace("\r\n", "\n")


def checked(run, problems):
    """The run's exit code and output as text, with wine's standard error
    required empty."""
    code, output, errors = run
    if errors:
        problems.append(f"wine wrote to standard error: {errors[:300]!r}")
    return code, text(output)


def expect_names(directory, wanted, problems):
    left = names(directory)
    if left != sorted(wanted):
        problems.append(f"left {left}, wanted {sorted(wanted)}")
