#!/usr/bin/env python3
"""The contract suite under wine: contract_suite.py --programs DIR SUITE

DIR is the nested build of cmake/win32.cmake, with contract_tests_win32.exe
(tests/contract/: the cases every system keeps, over the Windows system)
and hold.exe beside it. SUITE is one suite of its cases: Contract (the
search, the open and stamp), Refusals, Deletions. The program runs in a
scratch directory of its own, which must hold its files afterwards (wine
ran it there, not in C:\\windows) and no file of the cases (each case's
directory removed, so the system let go of every file it held). wine's
standard error must be empty. Exit code 0 when the cases pass, 1 when one
fails, 77 (skipped) when wine or the program is missing, or when every case
was skipped (gtest gives each reason).
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(1, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from suites import SKIPPED  # noqa: E402
from wine import DEADLINE, Wine  # noqa: E402

FILTERS = {
    "Contract": "Contract.*",
    "Refusals": "Contract/Refusals.*",
    "Deletions": "Contract/Deletions.*",
}
PROGRAM = "contract_tests_win32.exe"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--programs", required=True)
    parser.add_argument("suite", choices=sorted(FILTERS))
    arguments = parser.parse_args()
    programs = os.path.abspath(arguments.programs)
    why = Wine.missing()
    if why:
        print(f"skipped: {why}")
        return SKIPPED
    missing = [name for name in (PROGRAM, "hold.exe") if not os.path.exists(os.path.join(programs, name))]
    if missing:
        print(f"skipped: {', '.join(missing)} not built in {programs} "
              "(the contract program needs googletest's sources: the googletest package)")
        return SKIPPED
    wine = Wine(programs)
    wine.start()
    try:
        with tempfile.TemporaryDirectory(prefix="agecut-wine-contract-") as scratch:
            done = subprocess.run(wine.command(PROGRAM, [f"--gtest_filter={FILTERS[arguments.suite]}",
                                                         "--gtest_color=no"]),
                                  cwd=scratch, env=wine.env, stdin=subprocess.DEVNULL, capture_output=True,
                                  timeout=DEADLINE)
            output = done.stdout.decode("utf-8", "replace")
            print(output, end="")
            problems = []
            if done.stderr:
                problems.append(f"wine wrote to standard error: {done.stderr[:300]!r}")
            if not os.path.exists(os.path.join(scratch, "own", "own.log")):
                problems.append("the program did not run in its scratch directory")
            # Files only: wine unlinks a hard link of the own file, which
            # stays open, when the program ends, so its case's directory,
            # empty by then, may stay.
            left = sorted(os.path.relpath(os.path.join(place, name), scratch)
                          for place, _, names in os.walk(scratch) for name in names
                          if os.path.relpath(place, scratch).startswith("case"))
            if left:
                problems.append(f"files of the cases left behind (one still held?): {left}")
    finally:
        wine.stop()
    for line in problems:
        print("FAIL  " + line)
    if done.returncode != 0 or problems:
        return 1
    ran = re.search(r"\[==========\] (\d+) tests? from", output)
    skipped = re.search(r"\[  SKIPPED \] (\d+) tests?,", output)
    if ran and skipped and ran.group(1) == skipped.group(1):
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main())
