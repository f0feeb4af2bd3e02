"""The kernel room alone calls the system: of the host system's objects,
only kernel.cpp's may need a function of the C library that enters the
kernel, so that every call is counted where it is made (kernel.h). The
other objects may need C++ functions of the program's own (never one of
the C++ library, which could call the system unseen) and the C library's
pure functions below, which touch nothing but memory.

Usage: kernel_room.py "OBJECT;OBJECT;..." (the layer's objects)."""

import os
import shutil
import subprocess
import sys

SKIP = 77

PURE = {
    "__errno_location", "memcpy", "memmove", "memset", "memcmp", "bcmp", "strlen", "strnlen", "strcmp",
    "strncmp", "strchr", "strrchr", "strstr", "strtol", "__isoc23_strtol", "snprintf", "__snprintf_chk",
    "sscanf", "__isoc99_sscanf", "__isoc23_sscanf", "getenv", "sigemptyset", "sigaddset", "__stack_chk_fail",
    "__memcpy_chk", "__memmove_chk", "__memset_chk", "_GLOBAL_OFFSET_TABLE_", "__dso_handle", "__tls_get_addr",
}
# The compiler's and the sanitizers' runtimes.
PREFIXES = ("__cxa_", "__gxx_personality", "_Unwind_", "__asan", "__ubsan", "__sanitizer", "__lsan", "__msan",
            "__tsan", "__gcov", "__llvm", "__sancov")
ROOM = "kernel.cpp"


def undefined(path):
    out = subprocess.run(["nm", "-u", "--format=posix", path], capture_output=True, text=True, check=True).stdout
    return [line.split()[0] for line in out.splitlines() if line.strip()]


def demangled(names):
    if not names:
        return []
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True, check=True).stdout
    return out.splitlines()


def main():
    if shutil.which("nm") is None or shutil.which("c++filt") is None:
        print("SKIP: nm and c++filt (binutils) are not installed")
        return SKIP
    objects = [o for o in sys.argv[1].split(";") if o]
    problems = []
    room_seen = False
    for path in objects:
        name = os.path.basename(path)
        if name.startswith(ROOM):
            room_seen = True
            continue
        names = undefined(path)
        mangled = [n for n in names if n.startswith("_Z")]
        for plain in (n for n in names if not n.startswith("_Z")):
            if plain.split("@")[0] not in PURE and not plain.startswith(PREFIXES):
                problems.append(f"{name}: calls {plain} outside the kernel room")
        for text in demangled(mangled):
            if text.startswith("std::") or text.startswith("KernelCalled"):
                problems.append(f"{name}: calls {text} outside the kernel room")
    if not room_seen:
        problems.append("the kernel room's object is not among the objects checked")
    for problem in problems:
        print(problem)
    print(f"{len(objects)} objects checked, {len(problems)} calls of the system outside the kernel room")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
