"""What a run deletes and what it keeps: refusals (the read-only attribute,
a file held open by another wine process without sharing its deletion),
hidden and system files, the run's own standard files, names of every
kind, a path longer than 260 characters, and links."""

import os
import subprocess

from fixtures import Skipped, checked, expect_names, make, names


def attrib(context, directory, flags, name):
    """Sets a file's attributes with wine's own attrib. Under a loaded
    machine wine's cmd now and then fails at its own start and sets
    nothing: it is tried again (setting an attribute twice is setting it
    once), up to three times, each try with its deadline."""
    for attempt in range(3):
        done = subprocess.run(["wine", "cmd", "/c", "attrib", *flags, name], cwd=directory, env=context.wine.env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        if done.returncode == 0:
            return
    raise RuntimeError(f"attrib {' '.join(flags)} {name} failed three times: {done.stderr!r}")


def read_only(context):
    """Read-only by the unix mode and by attrib +r: kept without a word,
    the others deleted."""
    problems = []
    directory = context.directory()
    make(directory, ["mode.txt", "attrib.txt", "plain.txt"])
    os.chmod(os.path.join(directory, "mode.txt"), 0o444)
    attrib(context, directory, ["+r"], "attrib.txt")
    code, output = checked(context.wine.run(["/D:30", "/V"], directory), problems)
    expect_names(directory, ["attrib.txt", "mode.txt"], problems)
    if "mode.txt" in output or "attrib.txt" in output:
        problems.append(f"a read-only file was named: {output!r}")
    return problems


def held(context):
    """A file another process holds without FILE_SHARE_DELETE is in use:
    kept; once it is let go, the next run deletes it."""
    problems = []
    directory = context.directory()
    make(directory, ["held.txt", "free.txt"])
    holder = subprocess.Popen(context.wine.command("hold.exe", ["held.txt"]), cwd=directory, env=context.wine.env,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        first = holder.stdout.readline()
        if not first.startswith(b"held"):
            problems.append(f"hold.exe said {first!r}")
            return problems
        checked(context.wine.run(["/D:30", "/V"], directory), problems)
        expect_names(directory, ["held.txt"], problems)
    finally:
        holder.stdin.close()
        holder.wait(timeout=60)
    checked(context.wine.run(["/D:30"], directory), problems)
    expect_names(directory, [], problems)
    return problems


def hidden_and_system(context):
    """Hidden and system files are judged and deleted like any other (DEL
    leaves them; agecut.exe examines them, as its persona's mask says)."""
    problems = []
    directory = context.directory()
    make(directory, ["hidden.txt", "system.txt", "both.txt"], ["new-hidden.txt"])
    attrib(context, directory, ["+h"], "hidden.txt")
    attrib(context, directory, ["+s"], "system.txt")
    attrib(context, directory, ["+h", "+s"], "both.txt")
    attrib(context, directory, ["+h"], "new-hidden.txt")
    code, output = checked(context.wine.run(["/D:30", "/V"], directory), problems)
    for name in ("hidden.txt", "system.txt", "both.txt"):
        if f"file: {name} - deleted." not in output:
            problems.append(f"no deletion of {name} in {output!r}")
    expect_names(directory, ["new-hidden.txt"], problems)
    return problems


def own_files_unix_shell(context):
    """Standard input and error on old files of the swept directory through
    a unix shell's redirection (no sharing mode, no volume): kept by their
    file id and named; the log written by > is new and stays."""
    problems = []
    directory = context.directory()
    make(directory, ["input.txt", "errors.log", "other.txt"])
    code, output, errors = context.wine.run(None, directory, shell='$AGECUT /D:30 /V >log.txt 2>>errors.log <input.txt')
    checked((code, output, errors), problems)
    with open(os.path.join(directory, "log.txt"), "rb") as handle:
        log = handle.read().decode("utf-8", "replace")
    expect_names(directory, ["errors.log", "input.txt", "log.txt"], problems)
    for name in ("input.txt", "errors.log"):
        if f"file: {name} - kept (may be this run's output)." not in log:
            problems.append(f"{name} not named as kept in {log!r}")
    if "file: other.txt - deleted." not in log:
        problems.append(f"other.txt not deleted in {log!r}")
    return problems


def own_files_cmd(context):
    """The same through cmd's redirection: the own files stay."""
    problems = []
    directory = context.directory()
    make(directory, ["input.txt", "errors.log", "other.txt"])
    program = subprocess.run(["winepath", "-w", context.wine.program("agecut.exe")], env=context.wine.env,
                             capture_output=True, timeout=60, check=True).stdout.decode().strip()
    done = subprocess.run(["wine", "cmd", "/c", f"{program} /D:30 /V >log.txt 2>>errors.log <input.txt"],
                          cwd=directory, env=context.wine.env, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=60)
    checked((done.returncode, done.stdout, done.stderr), problems)
    expect_names(directory, ["errors.log", "input.txt", "log.txt"], problems)
    return problems


def own_log(how):
    """Under /D:-1 today's files go too, the log being written among them:
    the log that > opens in the swept directory stays, by a unix shell's
    redirection and by cmd's."""
    def case(context):
        problems = []
        directory = context.directory()
        make(directory, [], ["today.txt"])
        if how == "shell":
            code, output, errors = context.wine.run(None, directory, shell="$AGECUT /D:-1 /V >log.txt")
        else:
            program = subprocess.run(["winepath", "-w", context.wine.program("agecut.exe")], env=context.wine.env,
                                     capture_output=True, timeout=60, check=True).stdout.decode().strip()
            done = subprocess.run(["wine", "cmd", "/c", f"{program} /D:-1 /V >log.txt"], cwd=directory,
                                  env=context.wine.env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
            code, output, errors = done.returncode, done.stdout, done.stderr
        checked((code, output, errors), problems)
        expect_names(directory, ["log.txt"], problems)
        with open(os.path.join(directory, "log.txt"), "rb") as handle:
            log = handle.read().decode("utf-8", "replace")
        if "file: today.txt - deleted." not in log:
            problems.append(f"today.txt not deleted under /D:-1: {log!r}")
        return problems
    return case


LONG_NAME = "n" * 120 + ".txt"


def unusual_names(context):
    """Non-ASCII names, "x.", "CON", "AUX.log" and "nul.txt" (through
    \\\\?\\ paths they are plain files), names with blanks, a trailing blank,
    two dots in a row and a leading dot."""
    problems = []
    directory = context.directory()
    old = ["é.txt", "日本語.log", "x.", "CON", "nul.txt", "a b.txt", ".dot", "trailing ", "a..b", "AUX.log"]
    make(directory, old, ["nouveau-é.txt"])
    code, output = checked(context.wine.run(["/D:30", "/V"], directory), problems)
    for name in old:
        if f"file: {name} - deleted." not in output:
            problems.append(f"no deletion of {name!r}")
    expect_names(directory, ["nouveau-é.txt"], problems)
    return problems


def long_path(context):
    """A file whose full path is longer than 260 characters, in a directory
    whose own path is shorter than 259 (wine starts a program elsewhere
    beyond that)."""
    problems = []
    directory = context.directory()
    deep = directory
    while len(deep) < 180:
        deep = os.path.join(deep, "d" * 20)
        os.mkdir(deep)
    make(deep, [LONG_NAME], ["keep.txt"])
    full = "Z:" + os.path.join(deep, LONG_NAME).replace("/", "\\")
    if len(full) <= 260:
        problems.append(f"the fixture's path is only {len(full)} characters")
    code, output = checked(context.wine.run(["/D:30", "/V"], deep), problems)
    if f"file: {LONG_NAME} - deleted." not in output:
        problems.append(f"no deletion in {output!r}")
    expect_names(deep, ["keep.txt"], problems)
    return problems


def links(context):
    raise Skipped("wine shows a unix symbolic link as a plain file (deleting it would take the target) and "
                  "CreateSymbolicLink creates nothing: the reparse-point rule is checked by its unit test")


def cases():
    return [
        ("a read-only file is kept (unix mode, attrib +r)", read_only),
        ("a file held without sharing its deletion is in use, kept", held),
        ("hidden and system files are deleted like any other", hidden_and_system),
        ("standard files redirected by a unix shell are kept", own_files_unix_shell),
        ("standard files redirected by cmd are kept", own_files_cmd),
        ("the log > writes is kept under /D:-1 (unix shell)", own_log("shell")),
        ("the log > writes is kept under /D:-1 (cmd)", own_log("cmd")),
        ("non-ASCII names, x., CON, AUX.log, blanks, dots", unusual_names),
        ("a path longer than 260 characters", long_path),
        ("symbolic links and junctions are never deleted", links),
    ]
