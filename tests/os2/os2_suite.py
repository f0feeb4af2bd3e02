#!/usr/bin/env python3
"""The OS/2 suite of AGECUT.EXE: os2_suite.py --programs DIR GROUP...

DIR holds AGECUT.EXE and the runner os2run. Each group is a table of cases
(tables.py); each case is one run under os2run. Exit code 0 when every case
passes, 1 when one fails, 77 (skipped) when the programs are missing or
this machine cannot give a 32-bit program 16-bit selectors.
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(1, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import cases  # noqa: E402
import tables  # noqa: E402
from suites import SKIPPED, Context, report, skip  # noqa: E402


def cannot_run(runner, program, scratch):
    """Why this machine cannot run the program under os2run, or None."""
    done = subprocess.run([runner, "--root", scratch, program, "/?"], capture_output=True, timeout=30)
    if done.returncode == 0:
        return None
    text = done.stderr.decode("latin-1").strip()
    if "modify_ldt" in text or "cannot be placed" in text:
        return text
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--programs", required=True)
    parser.add_argument("groups", nargs="+", choices=sorted(tables.GROUPS))
    arguments = parser.parse_args()
    runner = os.path.abspath(os.path.join(arguments.programs, "os2run"))
    program = os.path.abspath(os.path.join(arguments.programs, "AGECUT.EXE"))
    missing = [p for p in (runner, program) if not os.path.exists(p)]
    if missing:
        print(f"skipped: {', '.join(missing)} not built")
        return SKIPPED
    with tempfile.TemporaryDirectory(prefix="agecut-os2-suite-") as scratch:
        why = cannot_run(runner, program, scratch)
        if why:
            print(f"skipped: this machine cannot run the runner: {why}")
            return SKIPPED
        context = Context(scratch, runner=runner, program=program)
        passed = True
        for group in arguments.groups:
            for name, case in tables.GROUPS[group]():
                try:
                    problems = case(context)
                except cases.Skipped as reason:
                    skip(f"{group}: {name}", reason)
                    continue
                passed = report(f"{group}: {name}", problems) and passed
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
