"""Cases of the run's own output file: redirected with > or >> into the
swept directory, on a FAT image and on a host folder, it is neither
deleted nor listed, whatever the options. The files it could be are kept
too: those with its date stamp at the start, and those dated today, once
the output lies on the swept drive (platform/systems/realdos/own_output.cpp)."""

import os
import subprocess

import dosbox
import fixtures
from cases_console import KEY, image_names, image_of, left_in

EARLIER = b"earlier run\r\n"


def read_image_file(image, name):
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLSRC=os.devnull)
    done = subprocess.run(["mcopy", "-n", "-i", image, f"::{name}", "-"], env=env, stdout=subprocess.PIPE)
    return done.stdout if done.returncode == 0 else None


def own_log_cases():
    # (tail, redirection, keys, the files that go besides OLD.TXT)
    table = [(tail, redirect) for tail in (" /D:30", " /D:30 /V", " /D:30 /L", " /D:-1 /V", " /D:30 /P /V",
                                           " /D:-1 /L")
             for redirect in (">", ">>")]

    def case(tail, redirect, image):
        def check(context):
            # SAME.TXT has the earlier log's very date stamp.
            entries = [("OLD.TXT", fixtures.local_time(100, hour=11)), ("LOG.TXT", fixtures.local_time(100)),
                       ("SAME.TXT", fixtures.local_time(100)), ("NEW.TXT", fixtures.local_time(0))]
            if image:
                disk = image_of(context, [])
                for name, when in entries:
                    fixtures.image_file(disk, name, when, content=EARLIER if name == "LOG.TXT" else b"x")
                mount = dosbox.Mount("A", disk, image=True)
            else:
                folder = context.directory()
                for name, when in entries:
                    fixtures.make_file(os.path.join(folder, name), when, EARLIER if name == "LOG.TXT" else b"x")
                mount = dosbox.Mount("A", folder)
            lines = []
            if "/P" in tail:
                lines.append(f"T:\\KEYS.COM {KEY['y']} {KEY['y']}")
            lines += [f"T:\\AGECUT.COM{tail} {redirect} LOG.TXT", "call T:\\CODE.BAT"]
            outcome = dosbox.run(dosbox.Session(mounts=[mount], drive="A", commands=lines), context.programs,
                                 context.dosbox)
            problems = [] if outcome.exit_code == 0 else [f"exit code {outcome.exit_code}"]
            if outcome.timed_out:
                problems.append("DOSBox did not finish in time")
            left = image_names(disk) if image else left_in(folder)
            log = read_image_file(disk, "LOG.TXT") if image else (
                open(os.path.join(folder, "LOG.TXT"), "rb").read() if os.path.exists(os.path.join(folder, "LOG.TXT"))
                else None)
            listing = "/L" in tail
            # NEW.TXT is dated today: with the output on this drive it could
            # be the output, and stays even under /D:-1. SAME.TXT cannot be
            # told from the log that >> appends to, and stays with it; after
            # > it goes or stays as the new log's stamp has it (DOSBox's FAT
            # driver keeps the old stamp on the emptied file).
            expected = {"LOG.TXT", "NEW.TXT"} | ({"OLD.TXT", "SAME.TXT"} if listing else set())
            if redirect == ">>":
                expected.add("SAME.TXT")
            elif "SAME.TXT" in left:
                expected.add("SAME.TXT")
            if set(left) != expected:
                problems.append(f"files left: {sorted(left)}, expected {sorted(expected)}")
            if log is None:
                problems.append("LOG.TXT is gone")
            else:
                if redirect == ">>" and not log.startswith(EARLIER):
                    problems.append(f"the earlier content is lost: {log[:40]!r}")
                if b"done!" not in log:
                    problems.append(f"the log does not end the run: {log[-80:]!r}")
                for name in expected - {"OLD.TXT", "SAME.TXT"}:
                    if name.encode() in log:
                        problems.append(f"the log names {name}, which stays: {log!r}")
                if redirect == ">>" and b"SAME.TXT" in log:
                    problems.append(f"the log names SAME.TXT, which stays: {log!r}")
                if "/V" in tail and (b"SAME.TXT" in log) != ("SAME.TXT" not in left):
                    problems.append(f"SAME.TXT reported wrongly: {log!r}")
                if (b"OLD.TXT" in log) != ("/V" in tail or listing):
                    problems.append(f"OLD.TXT reported wrongly: {log!r}")
            return problems
        return check

    def elsewhere(context):
        # The output on another drive: nothing of the swept one is kept
        # for it, and /D:-1 takes the file of today too.
        folder = context.directory()
        for name, days in (("OLD.TXT", 100), ("LOG.TXT", 100), ("NEW.TXT", 0)):
            fixtures.make_file(os.path.join(folder, name), fixtures.local_time(days))
        lines = ["T:\\AGECUT.COM /D:-1 >> T:\\LOG.TXT", "call T:\\CODE.BAT"]
        outcome = dosbox.run(dosbox.Session(mounts=[dosbox.Mount("A", folder)], drive="A", commands=lines),
                             context.programs, context.dosbox)
        problems = [] if outcome.exit_code == 0 else [f"exit code {outcome.exit_code}"]
        if left_in(folder):
            problems.append(f"files left: {left_in(folder)}")
        return problems

    cases = []
    for image in (True, False):
        for tail, redirect in table:
            where = "image" if image else "folder"
            cases.append((f"{where}:{tail} {redirect} LOG.TXT", case(tail, redirect, image)))
    cases.append(("the output on another drive", elsewhere))
    return cases
