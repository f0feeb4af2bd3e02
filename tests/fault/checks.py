"""The checks after a run, each returning texts of what was violated:
(a) what must stay is there, unchanged;
(b) every file gone is in the record: standard output's, or after a failed
    write (exit 74) standard error's, which takes the report lines standard
    output did not; a line may be missing only where standard error failed
    as well, and then only one;
(c) nothing reported deleted still exists, nothing reported refused is
    gone, the count agrees;
(d) the run ended in time, without a crash signal, with a listed exit code;
(e) no old file is skipped in silence by a run that ends with 0;
(f) no answer is applied to another file.
"""

import re
import signal

from fixture import intended_answer


def exit_codes_listed(readme_text):
    """The exit codes of the README's table of them."""
    section = readme_text.split("## Exit codes", 1)[-1].split("\n## ", 1)[0]
    return {int(code) for code in re.findall(r"^\| (\d+) \|", section, re.M)}


FAILED_WRITE = "agecut: cannot write to standard output"


def check(mode, fixture, record, status, timed_out, listed_exits, error_record=None):
    problems = []
    # (d)
    if timed_out:
        return ["(d) the run did not end within its deadline"]
    if status < 0:
        return [f"(d) ended by signal {signal.Signals(-status).name}"]
    if status not in listed_exits:
        problems.append(f"(d) exit code {status} is not one the README lists")
    # (a)
    problems += ["(a) " + p for p in fixture.changed()]

    candidates = fixture.candidates()
    gone = [n for n in candidates if not fixture.exists(n)]
    kept = [n for n in candidates if fixture.exists(n)]
    refused = set(record.refused)
    if status not in (0, 74) and gone:
        problems.append(f"(d) exit {status} after deleting {', '.join(gone)}")
    if mode.record == "list" and gone:
        problems.append(f"(a) a list run deleted {', '.join(gone)}")

    # (b) and (c)
    if mode.record in ("verbose", "prompt"):
        recorded = set(record.deleted) | (record.answered_yes() if mode.record == "prompt" else set())
        saved = error_record is not None and FAILED_WRITE in error_record.text
        if status == 74 and error_record is not None:
            recorded |= set(error_record.deleted)
        unrecorded = [n for n in gone if n not in recorded]
        # Standard error told of the failed write, so it took the lines too.
        allowed = 1 if status == 74 and not saved else 0
        if len(unrecorded) > allowed:
            where = " (standard error took the failure, not the lines)" if saved else ""
            problems.append(f"(b) gone without a record{where}: {', '.join(unrecorded)}")
    for name in record.deleted:
        if fixture.exists(name):
            problems.append(f"(c) {name} reported deleted, still there")
    for name in refused:
        if fixture.roles.get(name) == "candidate" and not fixture.exists(name):
            problems.append(f"(c) {name} reported refused, gone")
    if record.count is not None:
        files, size, count_refused = record.count
        want = (len(record.deleted), sum(fixture.sizes[n] for n in gone), len(record.refused))
        if (files, size, count_refused) != want:
            problems.append(f"(c) count {record.count} where the run shows {want} (deleted, bytes, refused)")
    elif mode.record == "verbose" and status == 0:
        problems.append("(c) a /V run ending with 0 without its count")
    if mode.record == "list" and status == 0:
        want = (len(record.listed), sum(fixture.sizes[n] for n in record.listed if n in fixture.sizes),
                len(record.refused))
        if record.list_count != want:
            problems.append(f"(c) list count {record.list_count} where the list shows {want} (listed, bytes, refused)")

    # (e)
    if status == 0:
        accounted = refused | set(record.listed) | record.answered_no()
        silent = [n for n in kept if n not in accounted]
        if silent and not record.search_failed:
            problems.append(f"(e) old files skipped in silence: {', '.join(silent)}")

    # (f)
    if mode.record == "prompt":
        for name, answer in record.answers:
            if answer and answer.upper() == "Y" and intended_answer(name) != "y":
                problems.append(f"(f) {name} took Y, its answer was n")
        for name in gone:
            if intended_answer(name) != "y":
                problems.append(f"(f) {name} was deleted, its answer was n")
    return problems
