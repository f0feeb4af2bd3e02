"""Files for the DOSBox suite: host files dated in the suite's time zone,
and FAT floppy images made with mtools.

The suite and DOSBox both run in TIME_ZONE, a zone with summer time, so the
dates the host gives its files, the stamps DOSBox makes of them and the
DOS clock all read the same local time.
"""

import datetime
import os
import shutil
import struct
import subprocess
import time

from dosbox import TIME_ZONE

MTOOLS = ("mformat", "mlabel", "mcopy", "mattrib", "mmd")


def use_time_zone():
    os.environ["TZ"] = TIME_ZONE
    time.tzset()


def today():
    return datetime.date.today()


def day(days_ago):
    """The date days_ago before today."""
    return today() - datetime.timedelta(days=days_ago)


def local_time(days_ago, hour=12, minute=0):
    """The local time hour:minute on the day days_ago before today."""
    date = day(days_ago)
    return local_date(date.year, date.month, date.day, hour, minute)


def local_date(year, month, day, hour=12, minute=0):
    return time.mktime((year, month, day, hour, minute, 0, 0, 0, -1))


def summer_time(when):
    return time.localtime(when).tm_isdst > 0


def make_file(path, when, content=b"x"):
    with open(path, "wb") as f:
        f.write(content)
    os.utime(path, (when, when))


class Skipped(Exception):
    """Raised by a case that this machine cannot run, with the reason."""


def missing_mtools():
    return [tool for tool in MTOOLS if shutil.which(tool) is None]


# ---- FAT images -------------------------------------------------------------

def _mtools(*args):
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLSRC=os.devnull)
    subprocess.run(args, check=True, env=env, stdout=subprocess.DEVNULL)


def make_image(path, kib=1440, label=None):
    """A formatted floppy image; with label, a volume label entry first."""
    _mtools("mformat", "-C", "-i", path, "-f", str(kib), "::")
    if label:
        _mtools("mlabel", "-i", path, f"::{label}")


def image_file(image, name, when, attributes="", content=b"x"):
    """Copies a file dated when (mcopy keeps the date) and sets attributes
    ("+h", "+r", "+s") with mattrib."""
    scratch = image + ".file"
    make_file(scratch, when, content)
    _mtools("mcopy", "-m", "-i", image, scratch, f"::{name}")
    os.remove(scratch)
    for flag in attributes.split():
        _mtools("mattrib", "-i", image, flag, f"::{name}")


def image_files(image, directory, paths):
    """Copies host files, with their dates, into a directory of the image
    in one call of mcopy."""
    _mtools("mcopy", "-m", "-i", image, *paths, f"::/{directory}/")


def image_directory(image, name, when, attribute=0x10):
    _mtools("mmd", "-i", image, f"::{name}")
    set_entry(image, name, when, attribute)


def _root_directory(data):
    """Offset and number of entries of a FAT12 image's root directory."""
    bytes_per_sector, _, reserved, fats, count = struct.unpack_from("<HBHBH", data, 11)
    sectors_per_fat = struct.unpack_from("<H", data, 22)[0]
    return (reserved + fats * sectors_per_fat) * bytes_per_sector, count


def root_entries(image):
    """The root directory's live entries: name (a label's 11 characters
    without trailing blanks), attribute, date and time words, offset."""
    data = open(image, "rb").read()
    root, count = _root_directory(data)
    entries = []
    for i in range(count):
        entry = data[root + 32 * i:root + 32 * (i + 1)]
        if entry[0] == 0:
            break
        if entry[0] == 0xE5 or entry[11] == 0x0F:
            continue
        base, extension = entry[0:8].decode("latin-1").rstrip(), entry[8:11].decode("latin-1").rstrip()
        attribute = entry[11]
        if attribute & 0x08:
            name = entry[0:11].decode("latin-1").rstrip()
        else:
            name = base + ("." + extension if extension else "")
        time_word, date_word = struct.unpack_from("<HH", entry, 22)
        entries.append({"name": name, "attribute": attribute, "date": date_word, "time": time_word,
                        "offset": root + 32 * i})
    return entries


def set_entry(image, name, when=None, attribute=None):
    """Dates (local time) and re-attributes a root directory entry."""
    entry = next(e for e in root_entries(image) if e["name"] == name)
    with open(image, "r+b") as f:
        if when is not None:
            t = time.localtime(when)
            time_word = t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2
            date_word = (t.tm_year - 1980) << 9 | t.tm_mon << 5 | t.tm_mday
            f.seek(entry["offset"] + 22)
            f.write(struct.pack("<HH", time_word, date_word))
        if attribute is not None:
            f.seek(entry["offset"] + 11)
            f.write(bytes([attribute]))



def directory_names(image, directory):
    """The names in a subdirectory of the root of a FAT image ("." and ".."
    not among them)."""
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLSRC=os.devnull)
    done = subprocess.run(["mdir", "-b", "-i", image, f"::/{directory}"], check=True, env=env,
                          stdout=subprocess.PIPE)
    return [line.rsplit("/", 1)[-1] for line in done.stdout.decode("latin-1").splitlines() if line.strip()]
