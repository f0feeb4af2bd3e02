#!/usr/bin/env python3
"""AGECUT.COM holds no floating-point instruction: no_x87.py COM MAP.

The code of the program (its .text section, as the linker's map places
it) is disassembled as 16-bit code with objdump; any x87 instruction (an
escape opcode D8h-DFh or fwait, whose mnemonics all start with "f") fails
the test. Exit code 77 (skipped) where objdump is missing."""

import re
import shutil
import subprocess
import sys

LOAD_ADDRESS = 0x100  # a .COM image starts at offset 100h of its segment


def main():
    program, map_file = sys.argv[1], sys.argv[2]
    if shutil.which("objdump") is None:
        print("skipped: objdump is not installed")
        return 77
    text = re.search(r"^\.text\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)", open(map_file).read(), re.MULTILINE)
    if not text:
        print(f"no .text section in {map_file}")
        return 1
    start, size = int(text.group(1), 16) - LOAD_ADDRESS, int(text.group(2), 16)
    listing = subprocess.run(["objdump", "-D", "-b", "binary", "-m", "i8086", f"--adjust-vma={LOAD_ADDRESS:#x}",
                              f"--start-address={start + LOAD_ADDRESS:#x}",
                              f"--stop-address={start + size + LOAD_ADDRESS:#x}", program],
                             check=True, stdout=subprocess.PIPE).stdout.decode("latin-1")
    instructions = 0
    found = []
    for line in listing.splitlines():
        fields = line.split("\t")
        if len(fields) < 3 or not re.match(r"\s*[0-9a-f]+:$", fields[0]):
            continue
        instructions += 1
        mnemonic = fields[2].split()[0] if fields[2].split() else ""
        if mnemonic.startswith("f"):
            found.append(line.strip())
    if instructions < 1000:
        print(f"only {instructions} instructions disassembled: the map or the listing was not understood")
        return 1
    for line in found:
        print("x87 instruction: " + line)
    print(f"{instructions} instructions, {len(found)} of them x87")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
