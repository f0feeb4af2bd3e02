"""The OS/2 suite's tables of the ways a sweep runs: /P answered by keys,
standard output redirected, /L, and the name masks."""

from cases import folder_with, in_order, left_problems, run
from session import exit_problems, log_problems, screen_problems
from texts import BANNER, END, USAGE, count, cutoff, deleted, listed, prompt


# ---- prompt: /P answered by keys ----------------------------------------------

PROMPT_TABLE = [
    ("y", ["y"], False),
    ("Y", ["Y"], False),
    ("n", ["n"], True),
    ("xn", ["x", "n"], True),
    ("\r y", ["\r", " ", "y"], False),       # Enter and a blank are answers too
    # An extended key is one key and no answer: shown as "?", asked again,
    # whatever its scan code reads as.
    ("{F1}y", ["?", "y"], False),            # F1: 0, then its scan code 3Bh
    ("{E0:48}n", ["?", "n"], True),          # a grey cursor key: E0h with its scan code
    ("{00:59}n", ["?", "n"], True),          # Shift-F6: 59h is "Y"
    ("{00:79}n", ["?", "n"], True),          # Alt-2: 79h is "y"
    ("{00:6E}y", ["?", "y"], False),         # Alt-F7: 6Eh is "n"
    ("{00:48}{00:50}{00:4B}{00:4D}{1B}n", ["?"] * 5 + ["n"], True),  # the arrows, then Esc
]


def prompt_cases():
    cases = []
    for keys, echoes, kept in PROMPT_TABLE:
        def case(context, keys=keys, echoes=echoes, kept=kept):
            root, folder = folder_with(context, {"OLD.TXT": 10})
            outcome = run(context, root, cwd="WORK", parameters=["/P", "/D:10"], keys=keys)
            shown = ["?" if e == "\r" else e for e in echoes]
            transcript = BANNER + "".join(prompt("OLD.TXT", e) for e in shown) + END
            return (exit_problems(outcome, 0) + screen_problems(outcome, transcript) +
                    left_problems(folder, ["OLD.TXT"] if kept else []))
        cases.append((repr(keys), case))
    return cases


# ---- log: standard output redirected -------------------------------------------

def log_cases():
    def verbose(context):
        root, folder = folder_with(context, {"OLD.TXT": 40, "NEW.TXT": 1})
        outcome = run(context, root, cwd="WORK", parameters=["/V", "/D:30"], redirect=True)
        transcript = BANNER + cutoff(30) + deleted("OLD.TXT") + count(1, 1) + END
        blank = screen_problems(outcome, "")
        return (exit_problems(outcome, 0) + log_problems(outcome, transcript) +
                [f"screen: {p}" for p in blank] + left_problems(folder, ["NEW.TXT"]))

    def prompted(context):
        # Redirected, the question still reaches the screen with its answer.
        root, folder = folder_with(context, {"OLD.TXT": 40})
        outcome = run(context, root, cwd="WORK", parameters=["/P", "/D:30"], keys="x{00:59}y", redirect=True)
        on_screen = prompt("OLD.TXT", "x") + prompt("OLD.TXT", "?") + prompt("OLD.TXT", "y")
        transcript = BANNER + on_screen + END
        return (exit_problems(outcome, 0) + log_problems(outcome, transcript) +
                screen_problems(outcome, on_screen) + left_problems(folder, []))

    def usage(context):
        outcome = run(context, context.directory(), redirect=True)
        return exit_problems(outcome, 0) + log_problems(outcome, BANNER + USAGE)

    return [("verbose sweep", verbose), ("prompts", prompted), ("usage", usage)]


# ---- list: /L judges and lists, deletes nothing ----------------------------------

def list_cases():
    def listing(context):
        root, folder = folder_with(context, {"A.TXT": 45, "B.TXT": 3, "C.TXT": 100}, {"A.TXT": 1234, "C.TXT": 5})
        order = in_order(folder, ["A.TXT", "C.TXT"])
        days = {"A.TXT": 45, "C.TXT": 100}
        sizes = {"A.TXT": 1234, "C.TXT": 5}
        outcome = run(context, root, cwd="WORK", parameters=["/L", "/D:45", "/P"])
        transcript = (BANNER + cutoff(45, listing=True) + "".join(listed(n, days[n], sizes[n]) for n in order) +
                      count(2, 1239, listing=True) + END)
        return (exit_problems(outcome, 0) + screen_problems(outcome, transcript) +
                left_problems(folder, ["A.TXT", "B.TXT", "C.TXT"]))

    return [("lists and keeps", listing)]


# ---- masks: names chosen by the parameters that are not options -----------------

MASK_TABLE = [
    (["*.TXT"], ["A.TXT", "B.TXT"]),
    (["a.*"], ["A.TXT", "A.LOG"]),
    (["?.LOG", "B.*"], ["A.LOG", "B.TXT"]),
    (["NONE.*"], []),
    (["*.*"], ["A.TXT", "B.TXT", "A.LOG", "README"]),  # a name without a dot too
    (["R*.*"], []),                                    # but a letter before it needs the dot
    (["readme"], ["README"]),                          # letters match either case
    (["*E"], ["README"]),
]


def mask_cases():
    cases = []
    for masks, gone in MASK_TABLE:
        def case(context, masks=masks, gone=gone):
            names = ["A.TXT", "B.TXT", "A.LOG", "README"]
            root, folder = folder_with(context, {n: 20 for n in names})
            outcome = run(context, root, cwd="WORK", parameters=["/D:20", *masks])
            return (exit_problems(outcome, 0) + screen_problems(outcome, BANNER + END) +
                    left_problems(folder, [n for n in names if n not in gone]))
        cases.append((" ".join(masks), case))
    return cases
