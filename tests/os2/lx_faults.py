#!/usr/bin/env python3
"""The LX reader against faults: lx_faults.py AGECUT.EXE

Each row of the table damages one thing in a copy of the executable (an
import of an undocumented ordinal, a 16:16 pointer to an object without a
16-bit view, a fixup to an object that does not exist, the stack outside
its object, a page outside the file, a 32-bit module reached by a 16:16
pointer, an internal offset fixup moved before an import on its page) and
expects the reader to name that fault. The undamaged file
must pass. Exit code 0 when every row holds, 1 otherwise.
"""
import struct
import sys

sys.dont_write_bytecode = True  # nothing is written into the source tree

import lx_reader  # noqa: E402


def first(r, test):
    return next(record for record in r.records if test(record))


def set8(data, at, value):
    data[at] = value


def undocumented_ordinal(data, r):
    record = first(r, lambda x: x["target"] & 0x03 == 1 and x["target"] & 0x80)
    set8(data, record["ordinal_at"], 200)  # no DOSCALLS or VIOCALLS entry of that number is used


def alias_dropped(data, r):
    record = first(r, lambda x: x["source"] == 0x13 and x["target"] & 0x03 == 0)
    set8(data, record["at"], 0x03)


def no_such_object(data, r):
    record = first(r, lambda x: x["source"] == 0x07 and x["target"] & 0x03 == 0)
    set8(data, record["at"] + 4, 9)


def stack_outside(data, r):
    struct.pack_into("<I", data, r.header + 0x24, 0x7FFFFFFF)


def page_outside(data, r):
    table = r.header + struct.unpack_from("<I", data, r.header + 0x48)[0]
    struct.pack_into("<I", data, table, 0x7FFFFFF0)


def thirty_two_bit_by_pointer(data, r):
    record = first(r, lambda x: x["source"] == 0x08 and x["target"] & 0x03 == 1)
    set8(data, record["at"], 0x03)


def offset_before_import(data, r):
    # The first import or selector fixup followed on its page by an internal
    # offset fixup: the two records change places, the page's bytes stay.
    early = lambda x: x["target"] & 0x03 == 1 or x["source"] & 0x0F in lx_reader.SELECTOR_KINDS
    for a, b in zip(r.records, r.records[1:]):
        if "end" in a and "end" in b and a["page"] == b["page"] and early(a) and not early(b):
            data[a["at"]:b["end"]] = data[b["at"]:b["end"]] + data[a["at"]:a["end"]]
            return
    raise ValueError("no page holds an import before an internal offset fixup")


TABLE = [
    (undocumented_ordinal, "is not a documented entry"),
    (alias_dropped, "which has no 16-bit view"),
    (no_such_object, "a fixup to object 9"),
    (stack_outside, "the stack lies outside its object"),
    (page_outside, "lies outside the file"),
    (thirty_two_bit_by_pointer, "is 32-bit but reached by a 16:16 pointer"),
    (offset_before_import, "an import or selector fixup after an internal offset fixup"),
]


def main():
    original = open(sys.argv[1], "rb").read()
    clean = lx_reader.read_bytes(original)
    passed = not clean.failures
    print(("ok    " if passed else "FAIL  ") + "the file as built")
    for failure in clean.failures:
        print("      " + failure)
    for damage, expected in TABLE:
        data = bytearray(original)
        damage(data, clean)
        found = lx_reader.read_bytes(bytes(data)).failures
        named = any(expected in failure for failure in found)
        print(("ok    " if named else "FAIL  ") + damage.__name__.replace("_", " "))
        if not named:
            print(f"      expected a failure naming {expected!r}, got {found}")
        passed = passed and named
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
