#!/usr/bin/env python3
"""The DOSBox suite of AGECUT.COM: dos_suite.py --programs DIR GROUP...

DIR holds AGECUT.COM and the helpers KEYS.COM and SCREEN.COM. Each group is
a table of cases; each case is one headless DOSBox session (see dosbox.py)
checked for its exit code, its screen cell by cell (character and
attribute), its redirected output, and the files left. Exit code 0 when
every case passes, 1 when one fails, 77 (skipped) when DOSBox, the programs
or, for the groups that need them, mtools are missing.
"""

import argparse
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing is written into the source tree
sys.path.insert(1, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import cases_console  # noqa: E402
import cases_count  # noqa: E402
import cases_entries  # noqa: E402
import cases_files  # noqa: E402
import cases_list  # noqa: E402
import cases_masks  # noqa: E402
import cases_oracle  # noqa: E402
import cases_own_log  # noqa: E402
import cases_refusals  # noqa: E402
import fixtures  # noqa: E402
from suites import SKIPPED, Context, report, skip  # noqa: E402

GROUPS = {
    "screen": (cases_console.screen_cases, False),
    "options": (cases_console.option_cases, False),
    "log": (cases_console.log_cases, True),
    "prompt": (cases_console.prompt_cases, True),
    "folder": (cases_files.folder_cases, False),
    "image": (cases_files.image_cases, True),
    "break": (cases_files.break_cases, True),
    "list": (cases_list.list_cases, True),
    "cutoff": (cases_count.cutoff_cases, False),
    "masks": (cases_masks.mask_cases, True),
    "oracle": (cases_oracle.oracle_cases, True),
    "ownlog": (cases_own_log.own_log_cases, True),
    "count": (cases_count.count_cases, True),
    "refusals": (cases_refusals.refusal_cases, False),
    "entries": (cases_entries.entry_cases, True),
}


def run_case(context, name, case):
    """Runs case (a function of the context giving its problems); a case
    whose session straddles midnight is run once more."""
    for _ in range(2):
        day = fixtures.today()
        try:
            problems = case(context)
        except fixtures.Skipped as reason:
            skip(name, reason)
            return True
        if fixtures.today() == day:
            break
    return report(name, problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--programs", required=True)
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("groups", nargs="+", choices=sorted(GROUPS))
    arguments = parser.parse_args()

    if shutil.which(arguments.dosbox) is None:
        print(f"skipped: {arguments.dosbox} is not installed")
        return SKIPPED
    missing = [p for p in ("AGECUT.COM", "KEYS.COM", "SCREEN.COM")
               if not os.path.exists(os.path.join(arguments.programs, p))]
    if missing:
        print(f"skipped: {', '.join(missing)} not built in {arguments.programs}")
        return SKIPPED
    needs_mtools = any(GROUPS[g][1] for g in arguments.groups)
    if needs_mtools and fixtures.missing_mtools():
        print(f"skipped: mtools missing ({', '.join(fixtures.missing_mtools())})")
        return SKIPPED

    fixtures.use_time_zone()
    passed = True
    with tempfile.TemporaryDirectory(prefix="agecut-dos-suite-") as scratch:
        context = Context(scratch, programs=arguments.programs, dosbox=arguments.dosbox)
        for group in arguments.groups:
            for name, case in GROUPS[group][0]():
                passed = run_case(context, f"{group}: {name}", case) and passed
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
