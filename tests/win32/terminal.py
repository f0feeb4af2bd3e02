"""agecut.exe under wine on a pseudo-terminal that is its controlling
terminal, as in a user's terminal window: wine's console runs in tty mode
there (colours leave as ANSI sequences, keys arrive as key events)."""

import fcntl
import os
import re
import select
import signal
import subprocess
import termios
import time

from wine import DEADLINE


class Session:
    def __init__(self, wine, arguments, cwd, program="agecut.exe"):
        self.master, slave = os.openpty()

        def controlling():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(wine.command(program, arguments), cwd=cwd, env=wine.env, stdin=slave,
                                        stdout=slave, stderr=slave, preexec_fn=controlling)
        os.close(slave)
        self.output = b""

    def read(self, seconds):
        """Reads what comes within seconds; False once the terminal closed."""
        ready, _, _ = select.select([self.master], [], [], seconds)
        if not ready:
            return True
        try:
            chunk = os.read(self.master, 4096)
        except OSError:
            return False
        self.output += chunk
        return bool(chunk)

    def wait_for(self, wanted, occurrences=1, seconds=20):
        """Reads until the text shows wanted that many times; whether it did
        before the deadline."""
        end = time.time() + seconds
        while self.text().count(wanted) < occurrences and time.time() < end:
            if not self.read(0.1):
                break
        return self.text().count(wanted) >= occurrences

    def type(self, keys):
        os.write(self.master, keys)

    def interrupt(self):
        """SIGINT sent to the program, as kill -INT would."""
        self.process.send_signal(signal.SIGINT)

    def finish(self, seconds=DEADLINE):
        """The exit code, with what is left of the output read; the program
        is killed at the deadline (exit code None)."""
        end = time.time() + seconds
        while self.process.poll() is None and time.time() < end:
            self.read(0.2)
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=DEADLINE)
            code = None
        else:
            code = self.process.returncode
        self.read(0.3)
        os.close(self.master)
        return code

    def text(self):
        """The output without the terminal's sequences; wine's console moves
        the cursor over blanks (ESC [ n C), which stand as n blanks here."""
        plain = re.sub(rb"\x1b\[([0-9]*)C", lambda m: b" " * int(m.group(1) or b"1"), self.output)
        plain = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", plain)
        return plain.decode("utf-8", "replace").replace("\r", "")
