"""DOS itself as the oracle of name masks: for every mask of a table, the
files DOSBox's own DEL deletes from one copy of a set of 8.3 names, the
files AGECUT.COM lists under /L from another copy, and the files its real
run then deletes from that copy must be the same, on a FAT image and on a
host folder. DEL's answers are also recorded in tests/support/dos_masks.txt,
which the host agecut-dos is checked against (tests/e2e).

All copies live in one disk, one pair of subdirectories per mask (Dnn for
DEL, Gnn for agecut), so each disk takes a single DOSBox session."""

import os
import re
import shutil
import subprocess

import dosbox
import fixtures

RECORD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "dos_masks.txt")


def read_record():
    """The names and, for each mask in order, the names DEL deletes."""
    names, table = [], []
    for line in open(RECORD, encoding="ascii"):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        key, _, value = line.partition(":")
        if key == "names":
            names = value.split()
        else:
            table.append((key, value.split()))
    return names, table


def build_tree(root, names, masks):
    for i in range(len(masks)):
        for prefix in ("D", "G"):
            directory = os.path.join(root, f"{prefix}{i:02}")
            os.mkdir(directory)
            for name in names:
                fixtures.make_file(os.path.join(directory, name), fixtures.local_time(100))


def commands(drive, masks):
    lines = []
    for i, mask in enumerate(masks):
        lines += [f"cd {drive}:\\D{i:02}", f"del {mask}", f"cd {drive}:\\G{i:02}",
                  f"T:\\AGECUT.COM /D:30 /L {mask} > T:\\L{i:02}.TXT",
                  f"T:\\AGECUT.COM /D:30 /V {mask} > T:\\V{i:02}.TXT"]
    return lines


def reported(log, ending):
    return sorted(re.findall(rf"^file: (\S+).*?{re.escape(ending)}\r?$", log.decode("latin-1"), re.MULTILINE))


def oracle(image):
    def check(context):
        names, table = read_record()
        masks = [mask for mask, _ in table]
        tree = context.directory()
        build_tree(tree, names, masks)
        if image:
            disk = os.path.join(context.directory(), "disk.img")
            fixtures.make_image(disk, kib=2880)
            env = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLSRC=os.devnull)
            subprocess.run(["mcopy", "-s", "-m", "-i", disk] + [os.path.join(tree, d) for d in sorted(os.listdir(tree))]
                           + ["::"], check=True, env=env, stdout=subprocess.DEVNULL)
            mount = dosbox.Mount("A", disk, image=True)
        else:
            mount = dosbox.Mount("A", tree)
        fetch = tuple(f"{kind}{i:02}.TXT" for i in range(len(masks)) for kind in "LV")
        session = dosbox.Session(mounts=[mount], drive="A", commands=commands("A", masks), fetch=fetch,
                                 deadline=300)
        outcome = dosbox.run(session, context.programs, context.dosbox)
        if outcome.timed_out:
            return ["DOSBox did not finish in time"]

        def left(directory):
            if image:
                return sorted(fixtures.directory_names(disk, directory))
            return sorted(os.listdir(os.path.join(tree, directory)))

        problems = []
        for i, (mask, recorded) in enumerate(table):
            by_del = sorted(set(names) - set(left(f"D{i:02}")))
            by_agecut = sorted(set(names) - set(left(f"G{i:02}")))
            listed = reported(outcome.files.get(f"L{i:02}.TXT", b""), " - would be deleted.")
            reports = reported(outcome.files.get(f"V{i:02}.TXT", b""), " - deleted.")
            if by_del != sorted(recorded):
                problems.append(f"{mask}: DEL deleted {by_del}, recorded {sorted(recorded)}")
            if by_agecut != by_del:
                problems.append(f"{mask}: AGECUT.COM deleted {by_agecut}, DEL {by_del}")
            if listed != by_agecut:
                problems.append(f"{mask}: /L listed {listed}, the run deleted {by_agecut}")
            if reports != by_agecut:
                problems.append(f"{mask}: /V reported {reports}, the run deleted {by_agecut}")
        return problems
    return check


def oracle_cases():
    return [("DEL and AGECUT.COM on a FAT image", oracle(True)),
            ("DEL and AGECUT.COM on a host folder", oracle(False))]
