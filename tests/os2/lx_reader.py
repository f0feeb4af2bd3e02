#!/usr/bin/env python3
"""Reads an OS/2 LX executable back and checks what the loader relies on.

    lx_reader.py AGECUT.EXE

Written from the LX layout alone, apart from the converter that wrote the
file: the MZ stub and its pointer to the LX header, the header's fields,
the objects and their pages inside the file, every fixup record (its source
inside its object's pages, its target inside the target object, 16:16
pointers only to objects that have a 16-bit view), imports only of the
documented ordinals of DOSCALLS, VIOCALLS and KBDCALLS, each by the calling
convention of its module (32-bit calls to DOSCALLS, 16:16 pointers to the
16-bit entries of VIOCALLS and KBDCALLS), and the entry point and the stack
inside their objects, and the order of each page's records that a loader
may rely on: every import and every internal selector or pointer fixup
before the first internal offset fixup, for a loader that placed each
object at its preferred base may stop reading a page's records there.
Exit code 0 when every check holds, 1 otherwise, each failure named on
its own line.
"""
import struct
import sys

# The ordinals the program may import, as the OS/2 API documents them.
DOCUMENTED = {
    "DOSCALLS": {
        224: "DosQueryHType", 230: "DosGetDateTime", 234: "DosExit", 257: "DosClose", 259: "DosDelete",
        263: "DosFindClose", 264: "DosFindFirst", 265: "DosFindNext", 273: "DosOpen",
        274: "DosQueryCurrentDir", 275: "DosQueryCurrentDisk", 279: "DosQueryFileInfo", 281: "DosRead",
        282: "DosWrite", 312: "DosGetInfoBlocks", 354: "DosSetExceptionHandler",
        355: "DosUnsetExceptionHandler", 378: "DosSetSignalExceptionFocus", 380: "DosEnterMustComplete",
        381: "DosExitMustComplete", 418: "DosAcknowledgeSignalException",
    },
    "VIOCALLS": {
        7: "VioScrollUp", 9: "VioGetCurPos", 15: "VioSetCurPos", 19: "VioWrtTTY", 21: "VioGetMode",
        24: "VioReadCellStr", 26: "VioWrtNAttr", 48: "VioWrtCharStrAtt",
    },
    "KBDCALLS": {4: "KbdCharIn"},
}
# 32-bit modules are called (self-relative or 32-bit offset fixups); the
# 16-bit ones are reached through 16:16 pointers.
SIXTEEN_BIT_MODULES = {"VIOCALLS", "KBDCALLS"}

PAGE = 4096
# Source types that carry a selector (selector, 16:16 and 16:32 pointers):
# a loader must apply them wherever the objects were placed.
SELECTOR_KINDS = {0x02, 0x03, 0x06}
READ, WRITE, EXECUTE, ALIAS, BIG = 0x1, 0x2, 0x4, 0x1000, 0x2000


class Reader:
    def __init__(self, data):
        self.data = data
        self.failures = []
        self.notes = []
        self.records = []  # each fixup record: where it starts, its fields
        self.header = 0

    def fail(self, text):
        self.failures.append(text)

    def check(self, condition, text):
        if not condition:
            self.fail(text)
        return condition

    def u8(self, at):
        return self.data[at]

    def u16(self, at):
        return struct.unpack_from("<H", self.data, at)[0]

    def s16(self, at):
        return struct.unpack_from("<h", self.data, at)[0]

    def u32(self, at):
        return struct.unpack_from("<I", self.data, at)[0]

    def names(self, at, end, limit=64):
        """Length-prefixed names from at up to a zero length or end."""
        result = []
        while at < end and len(result) < limit:
            length = self.u8(at)
            if length == 0:
                break
            result.append(self.data[at + 1:at + 1 + length].decode("ascii", "replace"))
            at += 1 + length
        return result


def read(path):
    with open(path, "rb") as f:
        return read_bytes(f.read())


def read_bytes(data):
    r = Reader(data)
    if not r.check(len(data) >= 0x40 and data[:2] == b"MZ", "no MZ stub"):
        return r
    lx = r.u32(0x3C)
    if not r.check(lx + 0xC4 <= len(data) and data[lx:lx + 2] == b"LX", "the word at 3Ch does not point at an LX header"):
        return r
    r.header = lx
    h = lambda offset: r.u32(lx + offset)
    r.check(data[lx + 2] == 0 and data[lx + 3] == 0, "byte and word order are not little-endian")
    r.check(h(0x04) == 0, "format level is not 0")
    r.check(r.u16(lx + 0x08) in (1, 2, 3), "CPU type is not 286, 386 or 486")
    r.check(r.u16(lx + 0x0A) == 1, "target system is not OS/2")
    flags = h(0x10)
    r.check(flags & 0x38000 == 0, "module flags say a library, not a program")
    r.check(flags & 0x700 in (0x100, 0x200, 0x300), "module flags give no windowing type")
    r.check(h(0x28) == PAGE, "page size is not 4096")
    shift = h(0x2C)
    pages = h(0x14)

    object_table, object_count, page_table = h(0x40), h(0x44), h(0x48)
    objects = []
    for i in range(object_count):
        at = lx + object_table + 24 * i
        size, base, oflags, first, count, _ = struct.unpack_from("<6I", data, at)
        objects.append(dict(size=size, base=base, flags=oflags, first=first, count=count))
        r.check(oflags & READ, f"object {i + 1} is not readable")
        r.check(base >= 0x10000 and base % 0x10000 == 0, f"object {i + 1} does not start on a 64 KiB boundary above 64 KiB")
        r.check(count * PAGE <= ((size + PAGE - 1) // PAGE) * PAGE, f"object {i + 1} has more pages than its size holds")
        r.check(count == 0 or (1 <= first and first + count - 1 <= pages), f"object {i + 1}'s pages lie outside the page table")
        r.check(not (oflags & ALIAS) or base + size <= 512 * 1024 * 1024, f"object {i + 1} needs a 16:16 alias above 512 MiB")
        if not oflags & BIG:
            r.check(size <= 0x10000, f"16-bit object {i + 1} passes 64 KiB")
    for a, b in zip(objects, objects[1:]):
        r.check(a["base"] + a["size"] <= b["base"], "objects overlap")
    r.check(sum(o["count"] for o in objects) == pages, "the objects' pages do not add up to the page count")

    data_pages = h(0x80)
    page_sizes = []
    for p in range(pages):
        offset, size, pflags = struct.unpack_from("<IHH", data, lx + page_table + 8 * p)
        start = data_pages + (offset << shift)
        page_sizes.append(size)
        r.check(pflags == 0, f"page {p + 1} is not a plain page of data")
        r.check(size <= PAGE and start + size <= len(data), f"page {p + 1} lies outside the file")

    # Import modules and their names.
    modules = r.names(lx + h(0x70), len(data), h(0x74))
    r.check(len(modules) == h(0x74), "the import module table is shorter than its count")
    for m in modules:
        r.check(m in DOCUMENTED, f"import of an unknown module {m}")
    resident = r.names(lx + h(0x58), len(data), 1)
    r.check(len(resident) == 1, "the resident name table has no module name")

    # Fixups, page by page.
    fixup_pages, records = lx + h(0x68), lx + h(0x6C)
    starts = [r.u32(fixup_pages + 4 * p) for p in range(pages + 1)]
    r.check(starts == sorted(starts), "the fixup page table is not in order")
    records_end = lx + h(0x70)
    r.check(records + starts[-1] <= records_end, "the fixup records run into the import module table")
    imports = {}
    counts = {"internal": 0, "import": 0, "alias": 0}
    owner = []
    for i, o in enumerate(objects):
        owner += [i] * o["count"]
    for p in range(pages):
        o = objects[owner[p]] if p < len(owner) else None
        if o is None:
            break
        page_in_object = p - (o["first"] - 1)
        at, end = records + starts[p], records + starts[p + 1]
        offsets_began = False  # an internal offset fixup seen on this page
        while at < end:
            source, target = r.u8(at), r.u8(at + 1)
            record = dict(at=at, source=source, target=target)
            r.records.append(record)
            kind = source & 0x0F
            if not r.check(source & 0x20 == 0, f"page {p + 1}: a fixup with a source list"):
                break
            if not r.check(kind in (0x03, 0x07, 0x08), f"page {p + 1}: fixup source type {source:#04x}"):
                break
            offset = r.s16(at + 2)
            at += 4
            width = 4
            r.check(-width < offset < PAGE, f"page {p + 1}: a fixup's field lies outside its page")
            where = page_in_object * PAGE + offset
            r.check(0 <= where and where + width <= o["count"] * PAGE, f"page {p + 1}: a fixup outside its object's pages")
            object_field = 2 if target & 0x40 else 1
            number = r.u16(at) if object_field == 2 else r.u8(at)
            at += object_field
            late = target & 0x03 == 0x00 and kind not in SELECTOR_KINDS
            r.check(late or not offsets_began,
                    f"page {p + 1}: an import or selector fixup after an internal offset fixup")
            offsets_began = offsets_began or late
            if target & 0x03 == 0x00:
                counts["internal"] += 1
                width = 4 if target & 0x10 else 2
                value = r.u32(at) if width == 4 else r.u16(at)
                at += width
                if r.check(1 <= number <= len(objects), f"page {p + 1}: a fixup to object {number}"):
                    t = objects[number - 1]
                    r.check(value <= t["size"], f"page {p + 1}: a fixup past the end of object {number}")
                    if kind == 0x03:
                        counts["alias"] += 1
                        viewed = (not t["flags"] & BIG) or (source & 0x10 and t["flags"] & ALIAS)
                        r.check(viewed, f"page {p + 1}: a 16:16 pointer to object {number}, which has no 16-bit view")
                        r.check(value <= 0xFFFF, f"page {p + 1}: a 16:16 pointer past 64 KiB")
                    if kind == 0x08:
                        r.fail(f"page {p + 1}: a self-relative fixup inside the image (the bases are fixed)")
            elif target & 0x03 == 0x01:
                counts["import"] += 1
                record["ordinal_at"] = at
                if target & 0x80:
                    ordinal, at = r.u8(at), at + 1
                elif target & 0x10:
                    ordinal, at = r.u32(at), at + 4
                else:
                    ordinal, at = r.u16(at), at + 2
                if target & 0x04:
                    additive = r.u32(at) if target & 0x20 else r.u16(at)
                    at += 4 if target & 0x20 else 2
                    r.check(additive == 0, f"page {p + 1}: an import with an additive value")
                if not r.check(1 <= number <= len(modules), f"page {p + 1}: an import from module {number}"):
                    continue
                module = modules[number - 1]
                name = DOCUMENTED.get(module, {}).get(ordinal)
                r.check(name is not None, f"page {p + 1}: {module} ordinal {ordinal} is not a documented entry")
                if module in SIXTEEN_BIT_MODULES:
                    r.check(kind == 0x03, f"page {p + 1}: {module}.{ordinal} is 16-bit but not reached by a 16:16 pointer")
                else:
                    r.check(kind in (0x07, 0x08), f"page {p + 1}: {module}.{ordinal} is 32-bit but reached by a 16:16 pointer")
                imports[(module, ordinal)] = name
            else:
                r.fail(f"page {p + 1}: a fixup by name or by entry, which the program never needs")
                break
            record["end"] = at
            record["page"] = p
        r.check(at == end, f"page {p + 1}: the fixup records do not end where the next page's begin")

    def inside(number, offset, what, need, top=False):
        if not r.check(1 <= number <= len(objects), f"the {what} names object {number}"):
            return
        o = objects[number - 1]
        r.check(offset < o["size"] or (top and 0 < offset <= o["size"]), f"the {what} lies outside its object")
        r.check(o["flags"] & need == need, f"the {what}'s object lacks flags {need:#x}")

    inside(h(0x18), h(0x1C), "entry point", READ | EXECUTE | BIG)
    inside(h(0x20), h(0x24), "stack", READ | WRITE | BIG, top=True)

    r.notes.append(f"{len(data)} bytes, {len(objects)} objects, {pages} pages")
    r.notes.append(f"fixups: {counts['internal']} internal ({counts['alias']} 16:16), {counts['import']} imports")
    for (module, ordinal), name in sorted(imports.items()):
        r.notes.append(f"  {module}.{ordinal} {name}")
    return r


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    r = read(sys.argv[1])
    for note in r.notes:
        print(note)
    for failure in r.failures:
        print("FAIL:", failure)
    return 1 if r.failures else 0


if __name__ == "__main__":
    sys.exit(main())
