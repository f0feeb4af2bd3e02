"""/P: keys typed on a terminal and answers piped in; the break, typed as
Ctrl-C and sent as a signal, at a prompt."""

from fixtures import checked, expect_names, make
from terminal import Session

OLD = ["a.txt", "b.txt", "c.txt"]


def prompt(name):
    return f"Delete {name} (Y/n)?"


def keys_on_terminal(context):
    """y deletes, n keeps, an arrow key and a lone Esc are answers that are
    neither (asked again), Y in capitals deletes."""
    problems = []
    directory = context.directory()
    make(directory, OLD)
    session = Session(context.wine, ["/D:30", "/P", "/V"], directory)
    for name, keys in (("a.txt", [b"y"]), ("b.txt", [b"n"]), ("c.txt", [b"\x1b[A", b"\x1b", b"Y"])):
        for asked, key in enumerate(keys):
            # The arrow is one key that answers neither: c.txt is asked again.
            if not session.wait_for(prompt(name), asked + 1):
                problems.append(f"no prompt for {name} before {key!r}: {session.text()[-300:]!r}")
                session.finish(5)
                return problems
            session.type(key)
    code = session.finish()
    if code != 0:
        problems.append(f"exit code {code}")
    text = session.text()
    if text.count("Delete c.txt (Y/n)?") != 3:
        problems.append(f"c.txt was not asked three times (the arrow one key, Esc one): {text!r}")
    expect_names(directory, ["b.txt"], problems)
    return problems


def piped_answers(context):
    """Answers piped in: one byte each, line ends only separate them, the
    end of the answers is N."""
    problems = []
    directory = context.directory()
    make(directory, OLD + ["d.txt"])
    code, output = checked(context.wine.run(["/D:30", "/P", "/V"], directory, stdin=b"y\r\nx\nn\ny"), problems)
    if code != 0:
        problems.append(f"exit code {code}")
    # a: y; b: x (asked again), n; c: y; d: the answers have run out: N.
    expect_names(directory, ["b.txt", "d.txt"], problems)
    if output.count("Delete b.txt (Y/n)?") != 2:
        problems.append(f"b.txt not asked twice: {output!r}")
    return problems


def break_at_prompt(how):
    def case(context):
        problems = []
        directory = context.directory()
        make(directory, OLD)
        session = Session(context.wine, ["/D:30", "/P", "/V"], directory)
        if not session.wait_for(prompt("a.txt")):
            problems.append(f"no first prompt: {session.text()!r}")
        session.type(b"y")
        if not session.wait_for(prompt("b.txt")):
            problems.append(f"no second prompt: {session.text()!r}")
        if how == "typed":
            session.type(b"\x03")
        else:
            session.interrupt()
        code = session.finish()
        if code != 255:
            problems.append(f"exit code {code}, not 255")
        text = session.text()
        if not text.rstrip().endswith("^C"):
            problems.append(f"the run did not end with ^C: {text[-200:]!r}")
        if "file: a.txt - deleted." not in text:
            problems.append("the deletion before the break has no line")
        expect_names(directory, ["b.txt", "c.txt"], problems)
        return problems
    return case


def changed_at_prompt(context):
    """A file written to while its prompt waits is no longer the file that
    was judged: a yes keeps it, and says so."""
    problems = []
    directory = context.directory()
    make(directory, ["a.txt"])
    session = Session(context.wine, ["/D:30", "/P", "/V"], directory)
    if not session.wait_for(prompt("a.txt")):
        problems.append(f"no prompt: {session.text()!r}")
    import os
    with open(os.path.join(directory, "a.txt"), "ab") as handle:
        handle.write(b"written meanwhile\n")
    session.type(b"y")
    code = session.finish()
    if code != 0:
        problems.append(f"exit code {code}")
    if "file: a.txt - could not be deleted." not in session.text():
        problems.append(f"no refusal line: {session.text()[-300:]!r}")
    expect_names(directory, ["a.txt"], problems)
    return problems


def not_held_at_prompt(context):
    """While its prompt waits the file is not held: another program opens
    it without sharing its deletion, and then a yes finds it in use."""
    problems = []
    directory = context.directory()
    make(directory, ["a.txt"])
    session = Session(context.wine, ["/D:30", "/P", "/V"], directory)
    if not session.wait_for(prompt("a.txt")):
        problems.append(f"no prompt: {session.text()!r}")
    import subprocess
    holder = subprocess.Popen(context.wine.command("hold.exe", ["a.txt"]), cwd=directory, env=context.wine.env,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        said = holder.stdout.readline()
        if not said.startswith(b"held"):
            problems.append(f"the file was held while the prompt waited: hold.exe said {said!r}")
        session.type(b"y")
        code = session.finish()
    finally:
        holder.stdin.close()
        holder.wait(timeout=60)
    if code != 0:
        problems.append(f"exit code {code}")
    if "file: a.txt - could not be deleted (in use)." not in session.text():
        problems.append(f"no refusal line: {session.text()[-300:]!r}")
    expect_names(directory, ["a.txt"], problems)
    return problems


def break_in_sweep(context):
    """SIGINT in the middle of a long /V sweep: the run ends with ^C and 255,
    and every file gone has its line (a deletion and its report line are
    never split)."""
    problems = []
    directory = context.directory()
    many = [f"f{i:05}.txt" for i in range(3000)]
    make(directory, many)
    session = Session(context.wine, ["/D:30", "/V"], directory)
    if not session.wait_for(" - deleted.", 50):
        problems.append(f"the sweep did not start: {session.text()[-300:]!r}")
    session.interrupt()
    code = session.finish()
    if code != 255:
        problems.append(f"exit code {code}, not 255")
    import os
    gone = set(many) - set(os.listdir(directory))
    text = session.text()
    reported = {line.split()[1] for line in text.splitlines() if line.endswith(" - deleted.")}
    if gone != reported:
        problems.append(f"{len(gone)} files gone, {len(reported)} reported; unreported: {sorted(gone - reported)[:5]}")
    if not gone or len(gone) == len(many):
        problems.append(f"the break did not come during the sweep ({len(gone)} gone)")
    return problems


def cases():
    return [
        ("keys on a terminal: y, n, an arrow, Esc, Y", keys_on_terminal),
        ("piped answers, their end a no", piped_answers),
        ("Ctrl-C typed at a prompt ends the run with ^C, 255", break_at_prompt("typed")),
        ("SIGINT at a prompt ends the run with ^C, 255", break_at_prompt("signal")),
        ("a file written to at its prompt is kept", changed_at_prompt),
        ("a file is not held while its prompt waits", not_held_at_prompt),
        ("SIGINT during a sweep: every file gone has its line", break_in_sweep),
    ]
