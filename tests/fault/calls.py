"""The system calls of a run, the errors each can plausibly return, and the
points (the N-th call of a kind) at which a fault is injected.

A run's calls are learnt from a plain strace of the same mode on the same
fixture. Only the calls from the first one that touches a standard
descriptor on are the run's: before it the C library starts (and, in a
program linked with the dynamic loader, is mapped by it), and a fault there
stops the program before it is one.
"""

import re

# Errors a call can plausibly meet on a failing disk, NFS, FUSE, under
# memory pressure, a signal or a lock table that is full.
ERRORS = {
    "newfstatat": ["EIO", "EINTR", "ENOMEM", "EACCES"],
    "fstat": ["EIO", "EINTR", "ENOMEM", "EACCES"],
    "lstat": ["EIO", "EINTR", "ENOMEM", "EACCES"],
    "statx": ["EIO", "EINTR", "ENOMEM", "EACCES"],
    "statfs": ["EIO", "EINTR", "ENOMEM", "EACCES"],
    "fstatfs": ["EIO", "EINTR", "ENOMEM"],
    "openat": ["EIO", "EINTR", "ENOMEM", "EACCES", "EPERM", "EAGAIN"],
    "openat2": ["EIO", "EINTR", "ENOMEM", "EACCES", "EPERM", "EAGAIN"],
    "read": ["EIO", "EINTR", "EAGAIN"],
    "pread64": ["EIO", "EINTR"],
    "write": ["EIO", "ENOSPC", "EINTR", "EAGAIN"],
    "writev": ["EIO", "ENOSPC", "EINTR", "EAGAIN"],
    "close": ["EIO", "EINTR"],
    "lseek": ["EIO"],
    "getdents64": ["EIO", "EINTR", "ENOMEM"],
    "unlinkat": ["EIO", "EACCES", "EPERM", "EBUSY", "EINTR", "ENOMEM"],
    "renameat2": ["EIO", "ENOSPC", "EACCES", "EPERM", "EBUSY", "EINTR"],
    "renameat": ["EIO", "ENOSPC", "EACCES", "EPERM", "EBUSY", "EINTR"],
    "linkat": ["EIO", "ENOSPC", "EACCES", "EPERM", "EINTR"],
    "fcntl": ["EBADF", "EINTR", "ENOLCK", "EIO"],
    "flock": ["EIO", "EBADF", "ENOLCK", "EINTR", "EAGAIN"],
    "ioctl": ["EIO", "EBADF"],
    "poll": ["EINTR", "ENOMEM"],
    "ppoll": ["EINTR", "ENOMEM"],
    "readlink": ["EIO", "EACCES", "ENOMEM"],
    "readlinkat": ["EIO", "EACCES", "ENOMEM"],
    "faccessat": ["EIO", "EACCES", "EINTR", "ENOMEM"],
    "faccessat2": ["EIO", "EACCES", "EINTR", "ENOMEM"],
    "fgetxattr": ["EIO", "EINTR", "ENOMEM"],
    "getxattr": ["EIO", "EINTR", "ENOMEM"],
    "lgetxattr": ["EIO", "EINTR", "ENOMEM"],
    "getrandom": ["EAGAIN", "EINTR"],
    # The watch of the swept directory: out of descriptors or instances,
    # out of watches (ENOSPC), memory, a directory that may not be watched.
    "inotify_init1": ["EMFILE", "ENFILE", "ENOMEM"],
    "inotify_add_watch": ["ENOSPC", "ENOMEM", "EACCES", "EIO"],
    # The run's ring: none on this kernel, refused (seccomp, io_uring_disabled),
    # out of memory or descriptors; a submission not taken; a file the
    # table does not take. Its mappings (mmap of the ring's descriptor) are
    # the program's own and are injected too.
    "io_uring_setup": ["ENOSYS", "EPERM", "ENOMEM", "EMFILE"],
    "io_uring_enter": ["EBUSY", "EINTR", "ENOMEM", "EAGAIN"],
    "io_uring_register": ["EMFILE", "ENOMEM", "EBADF"],
    "mmap": ["ENOMEM"],
}
# A lasting EINTR or EAGAIN is no failure a run meets: each is injected
# once at a time only.
PASSING = {"EINTR", "EAGAIN"}
# A call the table does not know yet is still reached, with these.
DEFAULT_ERRORS = ["EIO", "EINTR"]

# Calls that cannot fail with any error of the list (brk answers a refusal
# with the old break, never an error), whose failure is the end of the
# process, or that map memory for the C library or a sanitizer's runtime
# (the program allocates nothing itself): never injected.
NEVER = {
    "execve", "brk", "exit_group", "exit", "getpid", "gettid", "getppid", "geteuid", "getuid", "getegid",
    "getgid", "getgroups", "rt_sigaction", "rt_sigprocmask", "rt_sigreturn", "sigaltstack",
    "mmap", "munmap", "mprotect", "madvise", "arch_prctl", "set_tid_address", "set_robust_list", "rseq",
    "prlimit64", "sched_yield", "kill", "tgkill", "getrlimit", "setrlimit", "uname", "clock_gettime",
    "clock_nanosleep", "nanosleep", "futex", "clone", "clone3", "wait4", "prctl", "sched_getaffinity",
}
# What a sanitizer's runtime reads of the process for itself (its own raw
# open, at start and exit): no call of the program's.
RUNTIME_PATHS = {"/proc/self/environ", "/proc/self/maps", "/proc/self/exe", "/proc/self/cmdline",
                 "/proc/self/auxv", "/proc/self/status", "/proc/self/stat"}

LINE = re.compile(r"^(\w+)\((.*)$")
STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')
# The first call of the program itself: one that names a standard descriptor.
FIRST_OF_RUN = re.compile(r"^\w+\([012][,)]")


def errors_of(call):
    return ERRORS.get(call, DEFAULT_ERRORS)


def parse_trace(text, classify):
    """The run's calls from a plain strace: a list of (call, site, N), N
    counted from the start of the process as strace's when= counts, and the
    site a short description of where the call comes from (the descriptor's
    or path's role, through classify(name) for names of the fixture)."""
    lines = [line for line in text.splitlines() if LINE.match(line)]
    counts = {}
    files = {0: "stdin", 1: "stdout", 2: "stderr"}
    calls = []
    in_run = False
    for line in lines:
        call, rest = LINE.match(line).groups()
        counts[call] = counts.get(call, 0) + 1
        if not in_run and FIRST_OF_RUN.match(line):
            in_run = True
        strings = STRING.findall(rest)
        result = re.search(r"\) += (-?\d+)", line)
        first = rest.split(",", 1)[0].strip()
        ring_map = False
        if call in ("inotify_init", "inotify_init1"):
            where = "inotify"
            if result and int(result.group(1)) >= 0:
                files[int(result.group(1))] = where
        elif call == "io_uring_setup":
            where = "ring"
            if result and int(result.group(1)) >= 0:
                files[int(result.group(1))] = where
        elif call == "mmap":
            fields = [f.strip() for f in rest.split(",")]
            fd = fields[4] if len(fields) > 4 else ""
            ring_map = fd.isdigit() and files.get(int(fd)) == "ring"
            where = "ring" if ring_map else ""
        elif call in ("openat", "open", "openat2") and strings:
            where = role_of_path(strings[0], classify)
            if result and int(result.group(1)) >= 0:
                files[int(result.group(1))] = where
        elif first.lstrip("-").isdigit() and call not in ("brk", "getrandom", "mmap"):
            where = files.get(int(first), f"fd {first}")
            if call in ("newfstatat", "statx", "readlinkat", "faccessat", "faccessat2", "unlinkat",
                        "renameat2", "renameat", "linkat") and strings and strings[0]:
                where = f"{where}/{role_of_path(strings[0], classify)}"
            if call == "fcntl":
                where += " " + rest.split(",")[1].strip().split(")")[0]
        elif call == "poll":
            fd = re.search(r"fd=(\d+)", rest)
            where = files.get(int(fd.group(1)), "fd") if fd else "?"
        elif strings:
            where = role_of_path(strings[0], classify)
        else:
            where = ""
        if call == "close" and first.isdigit():
            files.pop(int(first), None)
        if in_run and (call not in NEVER or ring_map) and where not in RUNTIME_PATHS:
            calls.append((call, where, counts[call]))
    return calls


def role_of_path(path, classify):
    if path.startswith("/") or path in (".", ""):
        return path or '""'
    return classify(path)


def points(calls, tier):
    """The injections of a tier: (call, error, N, lasting).

    full: for each call every N from its first in the run to its last,
    spread over at most 60, each with every error; and each error lasting
    from the first call of every site on.
    ci: for each site (a call at one descriptor, path or kind of entry) its
    first and last N, each with every error; and each error lasting from
    the first N of each call.
    smoke: the first N of each site with its first error.
    """
    by_call = {}
    by_site = {}
    for call, site, n in calls:
        by_call.setdefault(call, []).append(n)
        by_site.setdefault((call, site), []).append(n)
    for ns in list(by_call.values()) + list(by_site.values()):
        ns.sort()
    chosen = set()
    for (call, site), ns in by_site.items():
        errors = errors_of(call)
        if tier == "smoke":
            chosen.add((call, errors[0], ns[0], False))
            continue
        for n in {ns[0], ns[-1]}:
            for error in errors:
                chosen.add((call, error, n, False))
        if tier == "full":
            for error in errors:
                if error not in PASSING:
                    chosen.add((call, error, ns[0], True))
    for call, ns in by_call.items():
        if tier == "smoke":
            continue
        errors = errors_of(call)
        if tier == "full":
            ns = spread(range(ns[0], ns[-1] + 1), 60)
            for n in ns:
                for error in errors:
                    chosen.add((call, error, n, False))
        for error in errors:
            if error not in PASSING:
                chosen.add((call, error, by_call[call][0], True))
    return sorted(chosen)


def spread(values, most):
    values = list(values)
    if len(values) <= most:
        return values
    step = (len(values) - 1) / (most - 1)
    return sorted({values[round(i * step)] for i in range(most)})


def sites(calls):
    return sorted({(call, site) for call, site, _ in calls})
