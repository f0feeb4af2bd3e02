"""The ways a run is made: program, parameters, where its standard input,
output and error come from and go to, and what its output records."""

import dataclasses


@dataclasses.dataclass(frozen=True)
class Mode:
    name: str
    program: str = "agecut-os2"
    args: tuple = ("/D:30",)
    days: int = 30
    record: str = "none"  # none, verbose, list, prompt
    stdin: str = "null"  # null; asked: a pipe, each answer written once its question is shown; slow: the same
    # pipe non-blocking, so a read finds no answer yet; dir: in.txt in the swept directory
    stdout: str = "outside"  # outside (a file beside the swept directory), dir (run.log in it), pipe
    stderr: str = "outside"  # outside, dir (err.log in it)
    namespace: bool = False  # inside unshare --pid --fork --mount-proc: each file asked about locks
    stay: tuple = ()  # old files a mode keeps (those no mask matches)
    # Faults of every run of the mode, each (call, error) lasting from the
    # call's first N: the file system or kernel the mode stands for. The
    # injection of a run comes on top of them.
    faults: tuple = ()
    # Further old and young files (old and young entries beyond the usual
    # ones): enough entries to come for the watch and the lock list's first
    # read through the ring.
    filler: tuple = (0, 0)

    def own_names(self):
        names = []
        if self.stdin == "dir":
            names.append("in.txt")
        if self.stdout == "dir":
            names.append("run.log")
        if self.stderr == "dir":
            names.append("err.log")
        return names


MODES = {m.name: m for m in [
    Mode("silent"),
    Mode("verbose_file", args=("/D:30", "/V"), record="verbose", stdout="dir"),
    Mode("verbose_pipe", args=("/D:30", "/V"), record="verbose", stdout="pipe"),
    Mode("list", args=("/D:30", "/L"), record="list"),
    Mode("prompt", args=("/D:30", "/P"), record="prompt", stdin="asked", stdout="pipe"),
    Mode("prompt_slow", args=("/D:30", "/P", "/V"), record="prompt", stdin="slow", stdout="pipe"),
    Mode("mask", args=("/D:30", "/V", "old1", "old3", "*5"), record="verbose", stay=("old2", "old4", "old6")),
    Mode("dos", program="agecut-dos", args=("/D:30", "/V"), record="verbose", stdout="dir"),
    Mode("lock_question", args=("/D:30", "/V"), record="verbose", stdout="dir", namespace=True),
    # A refused watch: every deletion set aside. Without RENAME_NOREPLACE
    # too (NFS): moved by a plain rename, a wrong file put back by a link.
    # Without hard links as well (fusefat, exfat-fuse): nothing set aside,
    # each file deleted by name after its last look.
    Mode("unwatched", args=("/D:30", "/V"), record="verbose", stdout="pipe", faults=(("inotify_init1", "EMFILE"),)),
    Mode("no_replace", args=("/D:30", "/V"), record="verbose", stdout="pipe",
         faults=(("inotify_init1", "EMFILE"), ("renameat2", "EINVAL"))),
    Mode("prompt_no_replace", args=("/D:30", "/P"), record="prompt", stdin="asked", stdout="pipe",
         faults=(("renameat2", "EINVAL"),)),
    Mode("no_links", args=("/D:30", "/V"), record="verbose", stdout="pipe",
         faults=(("inotify_init1", "EMFILE"), ("renameat2", "EINVAL"), ("linkat", "EPERM"))),
    Mode("ring", args=("/D:30", "/V"), record="verbose", stdout="pipe", filler=(40, 600)),
    Mode("standard_files", args=("/D:-1", "/V"), days=-1, record="verbose", stdin="dir", stdout="dir",
         stderr="dir"),
]}


def classify(name):
    """The kind of a fixture entry, for naming where a call comes from."""
    if name.startswith(".agecut-"):
        return "private name"
    if name.startswith("old"):
        return "old file"
    if name.startswith("new"):
        return "new file"
    return {"run.log": "own output", "in.txt": "own input", "err.log": "own error"}.get(name, name)
