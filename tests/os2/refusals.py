"""The OS/2 suite's tables of refusals: deletions the file system refuses
with an OS/2 error number, files changed by another process while a
question waits, and searches that fail at the start or on the way. The
runner gives the error numbers as DOSCALLS documents them."""

import os

from cases import folder_with, in_order, left_problems, run
from session import exit_problems, make_file, screen_problems
from texts import BANNER, END, count, cutoff, deleted, prompt, refused

# DosDelete's answer for B.TXT; the refusal line names the reason where the
# number gives one a user can act on.
DELETE_TABLE = [
    (5, "access denied"),
    (32, "in use, another process holds it"),
    (19, "a write-protected medium"),
    (2, "gone meanwhile: no reason to give"),
    (30, "the medium failed"),
]


def delete_cases():
    cases = []
    for error, why in DELETE_TABLE:
        def case(context, error=error):
            root, folder = folder_with(context, {"A.TXT": 40, "B.TXT": 40}, {"A.TXT": 700, "B.TXT": 300})
            order = in_order(folder, ["A.TXT", "B.TXT"])
            outcome = run(context, root, cwd="WORK", parameters=["/D:40", "/V"], deny_delete=f"B.TXT={error}")
            lines = {"A.TXT": deleted("A.TXT"), "B.TXT": refused("B.TXT", error)}
            transcript = BANNER + cutoff(40) + "".join(lines[n] for n in order) + count(1, 700, refused=1) + END
            return (exit_problems(outcome, 0) + screen_problems(outcome, transcript) +
                    left_problems(folder, ["B.TXT"]))
        cases.append((f"DosDelete gives {error} ({why})", case))
    return cases


# What another process does to OLD.TXT while /P waits for the answer, and
# the error number the refusal gives (0: nothing changed, it is deleted).
# The file judged must still be the one deleted: not written to since, not
# exchanged, not gone.
CHANGE_TABLE = [
    (None, 0),
    ("grow", 31),   # a byte more, the same date: not the file judged
    ("stamp", 31),  # written again
    ("dir", 5),     # a directory in its place
    ("gone", 2),
]


def change_cases():
    cases = []
    for how, error in CHANGE_TABLE:
        def case(context, how=how, error=error):
            root, folder = folder_with(context, {"OLD.TXT": 40}, {"OLD.TXT": 10})
            outcome = run(context, root, cwd="WORK", parameters=["/P", "/V", "/D:40"], keys="y",
                          change_at_key=f"OLD.TXT={how}" if how else None)
            said = refused("OLD.TXT", error) + count(0, refused=1) if error else deleted("OLD.TXT") + count(1, 10)
            transcript = BANNER + cutoff(40) + prompt("OLD.TXT", "y") + said + END
            kept = [] if how in (None, "gone") else ["OLD.TXT"]
            return exit_problems(outcome, 0) + screen_problems(outcome, transcript) + left_problems(folder, kept)
        cases.append((how or "nothing changed", case))
    return cases


NOT_SEARCHED = "|12The directory could not be searched.\r\n"
NOT_READ = "|12The directory could not be read to its end.\r\n"

# (which call fails, its error number, what the run says, files deleted).
# The folder is C:\ itself, which lists no "." and "..": its first entry is
# the first file.
SEARCH_TABLE = [
    ("first", 3, NOT_SEARCHED, 0),   # path not found
    ("first", 2, "", 0),             # no file matches: an empty directory
    ("first", 18, "", 0),            # no more files: the same
    ("first", 26, NOT_SEARCHED, 0),  # not a DOS disk
    ("next", 18, "", 1),             # the end after one file
    ("next", 5, NOT_READ, 1),        # refused on the way: not the end
    ("next", 111, NOT_READ, 1),      # buffer overflow
]


def search_cases():
    cases = []
    for call, error, said, gone in SEARCH_TABLE:
        def case(context, call=call, error=error, said=said, gone=gone):
            root = context.directory()
            for name in ("A.TXT", "B.TXT"):
                make_file(os.path.join(root, name), 40)
            first = in_order(root, ["A.TXT", "B.TXT"])[0]
            failing = {"fail_find_first": error} if call == "first" else {"fail_find_next": error}
            outcome = run(context, root, parameters=["/D:40", "/V"], **failing)
            transcript = (BANNER + cutoff(40) + (deleted(first) if gone else "") + said + count(gone, gone) +
                          END)
            kept = ["A.TXT", "B.TXT"] if not gone else [n for n in ("A.TXT", "B.TXT") if n != first]
            return exit_problems(outcome, 0) + screen_problems(outcome, transcript) + left_problems(root, kept)
        cases.append((f"DosFind{call.capitalize()} gives {error}", case))
    return cases
