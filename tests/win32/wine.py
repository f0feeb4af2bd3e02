"""Running agecut.exe and the suite's helpers under wine: one prefix for
the whole test job in the build directory, created once under a lock, no
display, no menu files, and its server stopped by the last suite that uses
it (only that prefix's server: wineserver -k with the same WINEPREFIX).

Every run is checked for the two ways wine can run a program somewhere
else than asked: its standard error must be empty (wine speaks there when
it starts a program in C:\\windows because the working directory's path is
too long), and the caller checks that the fixture itself was swept."""

import fcntl
import os
import shutil
import subprocess

DEADLINE = 60  # seconds for any one run


class Wine:
    def __init__(self, programs):
        self.programs = programs
        self.prefix = os.path.join(programs, "wine-prefix")
        self.env = dict(os.environ)
        self.env.pop("DISPLAY", None)
        self.env.update(
            WINEPREFIX=self.prefix,
            WINEDEBUG="-all",
            WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d",
        )
        self.users = None

    @staticmethod
    def missing():
        """Why wine cannot run here, or None."""
        for tool in ("wine", "wineserver", "wineboot"):
            if shutil.which(tool) is None:
                return f"{tool} is not installed (wine, wine64)"
        return None

    def start(self):
        """Creates the prefix once (under a lock) and starts its server with
        its standard handles on /dev/null, so that no service keeps a pipe
        of a test open. Registers this suite as a user of the prefix."""
        lock_path = self.prefix + ".lock"
        with open(lock_path, "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if not os.path.exists(os.path.join(self.prefix, "system.reg")):
                subprocess.run(["wineboot", "-i"], env=self.env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300, check=False)
            subprocess.run(["wineserver", "-p5"], env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=DEADLINE, check=False)
            subprocess.run(["wine", "cmd", "/c", "exit"], env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=DEADLINE, check=False)
            self.users = open(self.prefix + ".users", "w")
            fcntl.flock(self.users, fcntl.LOCK_SH)

    def stop(self):
        """Stops the prefix's server when no other suite uses it. Under the
        prefix's lock, so that no suite starting meanwhile loses its server."""
        if self.users is None:
            return
        with open(self.prefix + ".lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            fcntl.flock(self.users, fcntl.LOCK_UN)
            try:
                fcntl.flock(self.users, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except OSError:
                self.users.close()
                self.users = None
                return
            subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=DEADLINE, check=False)
            self.users.close()
            self.users = None

    def program(self, name):
        return os.path.join(self.programs, name)

    def command(self, name, arguments):
        return ["wine", self.program(name)] + list(arguments)

    def run(self, arguments, cwd, stdin=b"", program="agecut.exe", shell=None):
        """One run; (exit code, standard output, standard error) as bytes.
        shell, when given, is a unix shell line run instead (with $AGECUT
        naming the wine command of agecut.exe)."""
        if shell is not None:
            env = dict(self.env, AGECUT="wine " + self.program(program))
            done = subprocess.run(["sh", "-c", shell], cwd=cwd, env=env, input=stdin, capture_output=True,
                                  timeout=DEADLINE)
        else:
            done = subprocess.run(self.command(program, arguments), cwd=cwd, env=self.env, input=stdin,
                                  capture_output=True, timeout=DEADLINE)
        return done.returncode, done.stdout, done.stderr
