"""The fixture of one run: a swept directory holding what must stay beside
old files that must go, and what is known of each entry before the run.

Layout under the run's root:
  dir/       the swept directory
  outside/   the target of the symbolic link, files of the run kept apart
"""

import fcntl
import os
import stat
import time

DAY = 86400
OLD = time.time() - 100 * DAY  # well past /D:30

# The old files that must go (unless a mode keeps them): distinct sizes, so
# that the bytes of a count name exactly which files were counted.
OLD_FILES = [(f"old{i}", 1 << (i - 1)) for i in range(1, 7)]


def intended_answer(name):
    """The answer a user gives to the question for name: y for old1, old3,
    old5, n for the others, so that an answer taken by the next file shows."""
    return "y" if name[-1] in "135" else "n"


class Fixture:
    """Entries by name: role 'candidate' (old, may go), 'stay' (must stay
    unchanged), 'own' (one of the run's standard files: must stay, may be
    written); outside entries that must stay too."""

    def __init__(self, root, days, own_names=(), filler=(0, 0)):
        self.root = root
        self.dir = os.path.join(root, "dir")
        self.outside = os.path.join(root, "outside")
        os.mkdir(self.dir)
        os.mkdir(self.outside)
        self.roles = {}
        self.sizes = {}
        self.lock_fd = None
        everything_young_qualifies = days <= 0
        for name, size in OLD_FILES:
            self._file(name, size, OLD)
            self.roles[name] = "candidate"
        for name in ("new1", "new2"):
            self._file(name, 3, time.time())
            self.roles[name] = "candidate" if everything_young_qualifies else "stay"
        self._file("readonly", 5, OLD, mode=0o444)
        self.roles["readonly"] = "stay"
        self._file("locked", 7, OLD)
        self.roles["locked"] = "stay"
        self._file("../outside/target", 9, OLD)
        os.symlink("../outside/target", self._path("link"))
        os.utime(self._path("link"), (OLD, OLD), follow_symlinks=False)
        self.roles["link"] = "stay"
        os.mkfifo(self._path("fifo"))
        os.utime(self._path("fifo"), (OLD, OLD))
        self.roles["fifo"] = "stay"
        os.mkdir(self._path("sub"))
        self._file("sub/inner", 11, OLD)
        os.utime(self._path("sub"), (OLD, OLD))
        self.roles["sub"] = "stay"
        for i in range(filler[0]):
            self._file(f"oldf{i:03d}", 1, OLD)
            self.roles[f"oldf{i:03d}"] = "candidate"
        for i in range(filler[1]):
            self._file(f"newf{i:03d}", 1, time.time())
            self.roles[f"newf{i:03d}"] = "candidate" if everything_young_qualifies else "stay"
        for name in own_names:
            self._file(name, 0, OLD)
            self.roles[name] = "own"
        self.before = {name: snapshot(self._path(name)) for name in self.roles}
        self.before_outside = {p: snapshot(os.path.join(self.root, p)) for p in ("outside/target", "dir/sub/inner")}

    def _path(self, name):
        return os.path.join(self.dir, name)

    def _file(self, name, size, when, mode=0o644):
        path = self._path(name)
        with open(path, "wb") as f:
            f.write(b"x" * size)
        os.chmod(path, mode)
        os.utime(path, (when, when))
        self.sizes[os.path.basename(name)] = size

    def hold_lock(self):
        """A process of its own (this one) holds an exclusive flock on
        'locked' until release()."""
        self.lock_fd = os.open(self._path("locked"), os.O_RDONLY | os.O_CLOEXEC)
        fcntl.flock(self.lock_fd, fcntl.LOCK_EX)

    def release(self):
        if self.lock_fd is not None:
            os.close(self.lock_fd)
            self.lock_fd = None

    def exists(self, name):
        return os.path.lexists(self._path(name))

    def candidates(self):
        return [n for n, r in self.roles.items() if r == "candidate"]

    def order(self):
        """The names in the order the directory lists them."""
        return os.listdir(self.dir)

    def _second_name(self, name):
        """Whether name is a private name that is only a second link of a
        file still under its own name: what a put-back by link leaves
        where the private name then cannot be unlinked (every unlink
        failing), or the link that tries whether the file system makes
        any. Nothing is hidden by it."""
        if not name.startswith(".agecut-"):
            return False
        try:
            extra = os.lstat(self._path(name))
        except OSError:
            return False
        for own in self.roles:
            try:
                kept = os.lstat(self._path(own))
            except OSError:
                continue
            if (kept.st_dev, kept.st_ino) == (extra.st_dev, extra.st_ino):
                return True
        return False

    def changed(self):
        """What must stay and is gone or changed: a list of texts."""
        problems = []
        for name, role in self.roles.items():
            if role == "candidate":
                continue
            now = snapshot(self._path(name))
            then = self.before[name]
            if now is None:
                problems.append(f"{name} ({role}) is gone")
            elif role == "own":
                if now[0] != then[0]:
                    problems.append(f"{name} (own file) was replaced")
            elif now != then:
                problems.append(f"{name} ({role}) was changed")
        for name in sorted(set(os.listdir(self.dir)) - set(self.roles)):
            if not self._second_name(name):
                problems.append(f"{name} was left in the directory (no entry of the fixture)")
        for path, then in self.before_outside.items():
            if snapshot(os.path.join(self.root, path)) != then:
                problems.append(f"{path} is gone or changed")
        return problems


def snapshot(path):
    """What identifies an entry and its content; None when it is gone."""
    try:
        st = os.lstat(path)
    except FileNotFoundError:
        return None
    content = None
    if stat.S_ISREG(st.st_mode):
        with open(path, "rb") as f:
            content = f.read()
    elif stat.S_ISLNK(st.st_mode):
        content = os.readlink(path)
    elif stat.S_ISDIR(st.st_mode):
        content = tuple(sorted(os.listdir(path)))
    return (st.st_ino, st.st_mode, st.st_size, st.st_mtime_ns, content)
