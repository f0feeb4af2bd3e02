"""Cases of the run's own output file: redirected with > or >> into the
swept directory, on a FAT image and on a host folder, it is never deleted,
whatever the options, and where its age would let it go it is named as kept.
A file is taken for the output only where it matches the output file in
every point DOS tells of a handle: the drive, the date stamp (at the start,
now, or any from the run's start on) and the size (at the start or now;
platform/systems/realdos/own_output.cpp). Such a file is named as kept too;
one that only shares the output's stamp, or is only dated today, is judged
as any other file."""

import os
import subprocess

import dosbox
import fixtures
from cases_console import KEY, image_names, image_of, left_in

EARLIER = b"earlier run\r\n"
KEPT = " - kept (may be this run's output).\r\n"


def read_image_file(image, name):
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLSRC=os.devnull)
    done = subprocess.run(["mcopy", "-n", "-i", image, f"::{name}", "-"], env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL)
    return done.stdout if done.returncode == 0 else None


def own_log_cases():
    # (tail, redirection)
    table = [(tail, redirect) for tail in (" /D:30", " /D:30 /V", " /D:30 /L", " /D:-1 /V", " /D:30 /P /V",
                                           " /D:-1 /L")
             for redirect in (">", ">>")]

    def case(tail, redirect, image):
        def check(context):
            # SAME.TXT has the earlier log's very date stamp, TWIN.TXT its
            # stamp and its size too; NEW.TXT is dated today.
            log_time = fixtures.local_time(100)
            entries = [("OLD.TXT", fixtures.local_time(100, hour=11), b"x"), ("LOG.TXT", log_time, EARLIER),
                       ("SAME.TXT", log_time, b"x"), ("TWIN.TXT", log_time, b"y" * len(EARLIER)),
                       ("NEW.TXT", fixtures.local_time(0), b"x")]
            if image:
                disk = image_of(context, [])
                for name, when, content in entries:
                    fixtures.image_file(disk, name, when, content=content)
                mount = dosbox.Mount("A", disk, image=True)
            else:
                folder = context.directory()
                for name, when, content in entries:
                    fixtures.make_file(os.path.join(folder, name), when, content)
                mount = dosbox.Mount("A", folder)
            appending = redirect == ">>"
            every_age = "/D:-1" in tail
            listing = "/L" in tail
            # What the age lets go; of it, what is taken for the output.
            old = {"OLD.TXT", "SAME.TXT", "TWIN.TXT", "LOG.TXT"} | ({"NEW.TXT"} if every_age else set())
            # After >, TWIN.TXT differs from the emptied log in its size. The
            # log itself is old where its directory entry keeps the old date
            # until it is closed (an image); a host folder dates it at once.
            own = {"LOG.TXT"} | ({"TWIN.TXT"} if appending else set())
            if not image and not every_age:
                old.discard("LOG.TXT")
            goes = old - own - {"LOG.TXT"}
            lines = []
            if "/P" in tail:
                lines.append("T:\\KEYS.COM " + " ".join([KEY['y']] * len(goes)))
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
            names = {name for name, _, _ in entries}
            expected = names if listing else names - goes
            if set(left) != expected:
                problems.append(f"files left: {sorted(left)}, expected {sorted(expected)}")
            if log is None:
                return problems + ["LOG.TXT is gone"]
            if appending and not log.startswith(EARLIER):
                problems.append(f"the earlier content is lost: {log[:40]!r}")
            if b"done!" not in log:
                problems.append(f"the log does not end the run: {log[-80:]!r}")
            text = log.decode("latin-1")
            # Every file kept as the output is named where its age would
            # have let it go, in every mode; no other file is.
            for name in sorted(names):
                named = f"file: {name}{KEPT}" in text
                if named != (name in own and name in old):
                    problems.append(f"{name} {'named' if named else 'not named'} as kept: {text!r}")
                reported = f"file: {name} - deleted." in text or f"file: {name}  " in text
                if reported != (name in goes and ("/V" in tail or listing)):
                    problems.append(f"{name} {'reported' if reported else 'not reported'} as going: {text!r}")
            if "/V" in tail or listing:
                kept = len(own & old)
                if (f"; {kept} kept." in text) != (kept > 0) or (kept == 0 and " kept." in text):
                    problems.append(f"the count does not say {kept} kept: {text!r}")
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
