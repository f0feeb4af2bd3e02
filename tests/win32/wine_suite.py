#!/usr/bin/env python3
"""The wine suite of agecut.exe: wine_suite.py --programs DIR GROUP...

DIR is the nested build of cmake/win32.cmake: agecut.exe and the helpers
hold.exe and screen.exe. Each group is a table of cases (tables.py), each
case runs agecut.exe under wine on a fixture of its own. Exit code 0 when
every case passes, 1 when one fails, 77 (skipped) when wine or the programs
are missing.
"""

import argparse
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(1, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import tables  # noqa: E402
from fixtures import Skipped  # noqa: E402
from suites import SKIPPED, Context, report, skip  # noqa: E402
from wine import Wine  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--programs", required=True)
    parser.add_argument("groups", nargs="+", choices=sorted(tables.GROUPS))
    arguments = parser.parse_args()
    programs = os.path.abspath(arguments.programs)
    why = Wine.missing()
    if why:
        print(f"skipped: {why}")
        return SKIPPED
    missing = [name for name in ("agecut.exe", "hold.exe", "screen.exe")
               if not os.path.exists(os.path.join(programs, name))]
    if missing:
        print(f"skipped: {', '.join(missing)} not built in {programs}")
        return SKIPPED
    wine = Wine(programs)
    wine.start()
    try:
        with tempfile.TemporaryDirectory(prefix="agecut-wine-suite-") as scratch:
            context = Context(scratch, wine=wine)
            passed = True
            for group in arguments.groups:
                for name, case in tables.GROUPS[group]():
                    try:
                        problems = case(context)
                    except Skipped as reason:
                        skip(f"{group}: {name}", reason)
                        continue
                    passed = report(f"{group}: {name}", problems) and passed
    finally:
        wine.stop()
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
