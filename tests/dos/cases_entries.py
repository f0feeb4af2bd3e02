"""Cases of what DOS could not have meant: entries whose names no DOS
directory holds (DOSBox reads a full root directory on into the first data
sector) and dates no calendar holds (a directory entry's creation field
left blank, as DOS before 7 leaves it, is the date DOSBox gives a file of
an image). Such a file is never opened, listed or deleted: it is named as
kept, with its reason, in every mode, and counted."""

import datetime
import os
import shutil
import struct
import subprocess
import time

import dosbox
import fixtures
from cases_console import image_names, on_image
from cases_own_log import read_image_file
from texts import (BANNER, END, count_kept, cutoff, deleted, exit_problems, kept, listed, log_problems,
                   unordered_log_problems)

MODES = (" /D:30", " /D:30 /V", " /D:30 /L")
ROOT_ENTRIES = 224  # the root directory of a 1.44 MB floppy


def packed(when):
    t = time.localtime(when)
    return t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2, (t.tm_year - 1980) << 9 | t.tm_mon << 5 | t.tm_mday


def directory_entry(name11, cluster, size, when):
    """32 bytes of a directory entry, dated when (creation and last write)."""
    time_word, date_word = packed(when)
    return name11 + bytes([0x20, 0, 0]) + struct.pack("<HHHHHHHI", time_word, date_word, date_word, 0, time_word,
                                                      date_word, cluster, size)


# What the first data sector holds, read as directory entries: none of
# them a name DOS could give a file (lower-case letters, control
# characters, a character DOS refuses, a dot inside the name, a blank), each
# old and naming the first cluster, that of the file whose data this is.
BOGUS = [(b"x" + bytes(10), "x"), (b"data" + bytes(7), "data"), (b"AB\x01\x02    TXT", "AB??.TXT"),
         (b"A+B     TXT", "A+B.TXT"), (b"A.B     C  ", "A.B.C"), (b"sp ace  txt", "sp ace.txt"),
         (b"Q[1]    TXT", "Q[1].TXT"), (b"A.B        ", "A.B.")]


def dosfstools(tool):
    """The path of a dosfstools program (in sbin, which a user's PATH may
    leave out), or None."""
    return shutil.which(tool) or shutil.which(tool, path="/usr/sbin:/sbin")


def fsck_problems(image):
    done = subprocess.run([dosfstools("fsck.vfat"), "-n", image], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return [] if done.returncode == 0 else [f"fsck.vfat -n: {done.stdout.decode('latin-1')[-400:]!r}"]


def entry_cases():
    def full_root(tail):
        # 224 files fill the root: DOSBox hands over the first data sector's
        # records as further entries. The first file (its data is that
        # sector) and every third are young and stay; the others are old.
        def check(context):
            if not (dosfstools("mkfs.vfat") and dosfstools("fsck.vfat")):
                raise fixtures.Skipped("mkfs.vfat or fsck.vfat (dosfstools) missing")
            folder = context.directory()
            image = os.path.join(folder, "disk.img")
            subprocess.run([dosfstools("mkfs.vfat"), "-C", image, "1440"], check=True, stdout=subprocess.DEVNULL)
            files = os.path.join(folder, "files")
            os.mkdir(files)
            sector = b"".join(directory_entry(raw, 2, 100, fixtures.local_time(100)) for raw, _ in BOGUS)
            contents, young = {}, set()
            for i in range(ROOT_ENTRIES):
                name = f"F{i:03}.TXT"
                contents[name] = sector if i == 0 else (b"file %d\r\n" % i) * 40
                days = 0 if i % 3 == 0 else 100
                if days == 0:
                    young.add(name)
                fixtures.make_file(os.path.join(files, name), fixtures.local_time(days), contents[name])
            # One mcopy, in this order: the first file takes the first cluster.
            fixtures.image_files(image, "", [os.path.join(files, name) for name in sorted(contents)])
            if len(image_names(image)) != ROOT_ENTRIES:
                raise fixtures.Skipped("mtools did not fill the root directory")
            outcome = on_image(context, image, tail=tail, log="T:\\LOG.TXT")
            problems = exit_problems(outcome, 0) + fsck_problems(image)
            listing = "/L" in tail
            old = sorted(set(contents) - young)
            if listing:
                lines = "".join(listed(name, fixtures.day(100), len(contents[name])) for name in old)
            else:
                lines = "".join(deleted(name) for name in old) if "/V" in tail else ""
            lines += "".join(kept(shown, "not a DOS name") for _, shown in BOGUS)
            foot = count_kept(len(old), sum(len(contents[n]) for n in old), len(BOGUS), listing) \
                if "/V" in tail or listing else ""
            head = BANNER + (cutoff(30, listing) if foot else "")
            problems += log_problems(outcome, head + lines + foot + END)
            left = set(contents) if listing else young
            if sorted(image_names(image)) != sorted(left):
                problems.append(f"entries left: {sorted(set(image_names(image)) ^ left)} differ")
            for name in sorted(left):
                if read_image_file(image, name) != contents[name]:
                    problems.append(f"{name}: its content changed")
            return problems
        return check

    def impossible_dates(tail):
        # The creation field DOSBox reads: blank (00-00-1980), month 13,
        # day 0, 31 June, 29 February of a year that has none; beside them
        # an old file, one of 29 February 2024 (a date) and one of today.
        def check(context):
            image = os.path.join(context.directory(), "disk.img")
            fixtures.make_image(image)
            names = ["OLD.TXT", "BLANK.TXT", "BLANKOLD.TXT", "M13.TXT", "D0.TXT", "JUNE31.TXT", "FEB29.TXT",
                     "LEAP.TXT", "NEW.TXT"]
            for name in names:
                fixtures.image_file(image, name, fixtures.local_time(0 if name in ("NEW.TXT", "BLANK.TXT") else 100))
            creation = {"BLANK.TXT": 0, "BLANKOLD.TXT": 0, "M13.TXT": (2020 - 1980) << 9 | 13 << 5 | 1,
                        "D0.TXT": (2020 - 1980) << 9 | 5 << 5, "JUNE31.TXT": (2020 - 1980) << 9 | 6 << 5 | 31,
                        "FEB29.TXT": (2023 - 1980) << 9 | 2 << 5 | 29, "LEAP.TXT": (2024 - 1980) << 9 | 2 << 5 | 29}
            entries = {entry["name"]: entry for entry in fixtures.root_entries(image)}
            with open(image, "r+b") as f:
                for name, date_word in creation.items():
                    f.seek(entries[name]["offset"] + 13)
                    f.write(bytes(3) + struct.pack("<H", date_word) if date_word else bytes(5))
            outcome = on_image(context, image, tail=tail, log="T:\\LOG.TXT")
            listing = "/L" in tail
            dated = {"OLD.TXT": fixtures.day(100), "LEAP.TXT": datetime.date(2024, 2, 29)}
            if "/D:-1" in tail:
                dated["NEW.TXT"] = fixtures.today()
            lines = ""
            for name in names:
                if name not in creation or name == "LEAP.TXT":
                    if name in dated and listing:
                        lines += listed(name, dated[name], 1)
                    elif name in dated and "/V" in tail:
                        lines += deleted(name)
                else:
                    lines += kept(name, "date not valid")
            impossible = len(creation) - 1
            foot = count_kept(len(dated), len(dated), impossible, listing) if "/V" in tail or listing else ""
            head = BANNER + (cutoff(-1 if "/D:-1" in tail else 30, listing) if foot else "")
            problems = exit_problems(outcome, 0) + log_problems(outcome, head + lines + foot + END)
            left = names if listing else [n for n in names if n not in dated]
            if image_names(image) != left:
                problems.append(f"entries left: {image_names(image)}, expected {left}")
            return problems
        return check

    def host_folder(tail):
        # DOSBox shows a host file whose name holds a character DOS refuses
        # ("+") under that name: no DOS name, it is kept and named.
        def check(context):
            folder = context.directory()
            for name in ("a+b.txt", "ok.txt"):
                fixtures.make_file(os.path.join(folder, name), fixtures.local_time(100))
            outcome = dosbox.run(dosbox.Session(mounts=[dosbox.Mount("C", folder)], tail=tail, log="T:\\LOG.TXT"),
                                 context.programs, context.dosbox)
            listing = "/L" in tail
            lines = [kept("A+B.TXT", "not a DOS name")]
            if listing:
                lines.append(listed("OK.TXT", fixtures.day(100), 1))
            elif "/V" in tail:
                lines.append(deleted("OK.TXT"))
            foot = count_kept(1, 1, 1, listing) if "/V" in tail or listing else ""
            head = BANNER + (cutoff(30, listing) if foot else "")
            problems = exit_problems(outcome, 0) + unordered_log_problems(outcome, head, lines, foot + END)
            expected = ["a+b.txt", "ok.txt"] if listing else ["a+b.txt"]
            if sorted(os.listdir(folder)) != expected:
                problems.append(f"files left: {sorted(os.listdir(folder))}, expected {expected}")
            return problems
        return check

    return ([(f"a full root directory:{tail}", full_root(tail)) for tail in MODES] +
            [(f"a host folder:{tail}", host_folder(tail)) for tail in MODES] +
            [(f"dates no calendar holds:{tail}", impossible_dates(tail)) for tail in MODES + (" /D:-1 /V",)])
