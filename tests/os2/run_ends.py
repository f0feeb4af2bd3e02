"""The OS/2 suite's tables of how a run ends: the break key as the signal
exception, the closing count with its refusals, the elapsed time."""

from cases import folder_with, in_order, left_problems, run
from session import exit_problems, screen_problems
from texts import BANNER, END, count, cutoff, deleted, end, prompt_open, refused


# ---- break: Ctrl-C and Ctrl-Break as the signal exception ------------------------

def break_cases():
    def at_prompt(context, key):
        root, folder = folder_with(context, {"OLD.TXT": 10})
        outcome = run(context, root, cwd="WORK", parameters=["/P", "/D:10"], keys=key)
        # The break ends the run at once: the question stays open, the file too.
        transcript = BANNER + prompt_open("OLD.TXT")
        return exit_problems(outcome, 255) + screen_problems(outcome, transcript) + left_problems(folder, ["OLD.TXT"])

    def during_report(context, when="1"):
        # A break that comes with a deletion waits for its report line.
        root, folder = folder_with(context, {"A.TXT": 10, "B.TXT": 10})
        first, second = in_order(folder, ["A.TXT", "B.TXT"])
        outcome = run(context, root, cwd="WORK", parameters=["/V", "/D:10"], break_at_delete=when)
        transcript = BANNER + cutoff(10) + deleted(first)
        return exit_problems(outcome, 255) + screen_problems(outcome, transcript) + left_problems(folder, [second])

    def quiet_deletion(context):
        # Without a report line the break waits for the next search step.
        root, folder = folder_with(context, {"A.TXT": 10, "B.TXT": 10})
        first, second = in_order(folder, ["A.TXT", "B.TXT"])
        outcome = run(context, root, cwd="WORK", parameters=["/D:10"], break_at_delete=1)
        return exit_problems(outcome, 255) + screen_problems(outcome, BANNER) + left_problems(folder, [second])

    return [("Ctrl-C at a prompt", lambda c: at_prompt(c, "{^C}")),
            ("Ctrl-Break at a prompt", lambda c: at_prompt(c, "{^BREAK}")),
            ("during a report line", during_report),
            ("Ctrl-Break during a report line", lambda c: during_report(c, "1:break")),
            ("after a quiet deletion", quiet_deletion)]


# ---- count: what was deleted, and what could not be --------------------------------

def count_cases():
    def with_refusal(context):
        # The file system refuses one deletion: it is reported and counted.
        root, folder = folder_with(context, {"A.TXT": 40, "B.TXT": 40}, {"A.TXT": 700, "B.TXT": 300})
        order = in_order(folder, ["A.TXT", "B.TXT"])
        outcome = run(context, root, cwd="WORK", parameters=["/D:40", "/V"], deny_delete="B.TXT")
        lines = {"A.TXT": deleted("A.TXT"), "B.TXT": refused("B.TXT")}
        transcript = BANNER + cutoff(40) + "".join(lines[n] for n in order) + count(1, 700, refused=1) + END
        return exit_problems(outcome, 0) + screen_problems(outcome, transcript) + left_problems(folder, ["B.TXT"])

    def refusal_without_v(context):
        # A refusal is always reported, a deletion only under /V.
        root, folder = folder_with(context, {"A.TXT": 40, "B.TXT": 40})
        outcome = run(context, root, cwd="WORK", parameters=["/D:40"], deny_delete="B.TXT")
        return (exit_problems(outcome, 0) + screen_problems(outcome, BANNER + refused("B.TXT") + END) +
                left_problems(folder, ["B.TXT"]))

    def full_disk(context):
        # Redirected output that cannot be written ends the run at once.
        root, folder = folder_with(context, {"A.TXT": 40})
        outcome = run(context, root, cwd="WORK", parameters=["/D:1", "/V"], redirect=True, log_file="/dev/full")
        return (exit_problems(outcome, 74) + screen_problems(outcome, "agecut: cannot write to standard output\r\n") +
                left_problems(folder, ["A.TXT"]))

    return [("a deletion refused", with_refusal), ("a refusal without /V", refusal_without_v),
            ("standard output on a full disk", full_disk)]


# ---- clock: the elapsed time and the change of day -----------------------------------

def clock_cases():
    def elapsed(context):
        outcome = run(context, context.directory(), parameters=["/D:1"], now="2026-6-15-10-0-0-50", tick=1234)
        return exit_problems(outcome, 0) + screen_problems(outcome, BANNER + end("12.34"))

    def midnight(context):
        # Every reading after the first is on the next day: the start, the
        # file's today, the stop, a second apart; the run closes normally.
        root, folder = folder_with(context, {"OLD.TXT": 10})
        outcome = run(context, root, cwd="WORK", parameters=["/D:10"], now="2026-6-15-23-59-59-99", tick=100)
        return exit_problems(outcome, 0) + screen_problems(outcome, BANNER + end("2.00")) + left_problems(folder, [])

    return [("the elapsed time", elapsed), ("past midnight", midnight)]

