"""One run of a program on a fresh fixture, with or without an injected
fault, and what it left: exit status, output, the injected call."""

import os
import select
import shutil
import signal
import subprocess
import time

from checks import check
from fixture import OLD, Fixture, intended_answer, snapshot
from record import QUESTION, Record

DEADLINE = 20.0  # seconds a run may take

# LeakSanitizer cannot work under a tracer (it stops the process itself):
# in sanitizer builds it is off, AddressSanitizer and UBSan stay on.
ENVIRONMENT = dict(os.environ)
ENVIRONMENT["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))


class Settings:
    def __init__(self, programs, scratch, exits):
        self.programs, self.scratch, self.exits = programs, scratch, exits


def command(settings, mode, root, point, trace):
    argv = [os.path.join(settings.programs, mode.program), *mode.args]
    base = [arg for call, error in mode.faults for arg in ("-e", f"inject={call}:error={error}:when=1+")]
    if point is not None:
        call, error, n, lasting = point
        traced = ",".join([call] + [c for c, _ in mode.faults])
        argv = ["strace", "-o", os.path.join(root, "trace.txt"), "-e", f"trace={traced}", *base,
                "-e", f"inject={call}:error={error}:when={n}{'+' if lasting else ''}", *argv]
    elif trace or base:
        argv = ["strace", "-o", os.path.join(root, "trace.txt"), *base, *argv]
    if mode.namespace:
        argv = ["unshare", "--pid", "--fork", "--mount-proc", *argv]
    return argv


def run(settings, mode, index, point=None, trace=False):
    """Returns a dict: mode, point, status, problems, injected, trace."""
    root = os.path.join(settings.scratch, mode.name, f"run{index}")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    fixture = Fixture(root, mode.days, mode.own_names(), mode.filler)
    for name in mode.stay:
        fixture.roles[name] = "stay"
    fixture.hold_lock()
    opened = []

    def file(path, flags):
        fd = os.open(path, flags | os.O_CLOEXEC, 0o644)
        opened.append(fd)
        return fd

    answers_w = None
    if mode.stdin == "null":
        stdin = file(os.devnull, os.O_RDONLY)
    elif mode.stdin == "dir":
        with open(os.path.join(fixture.dir, "in.txt"), "wb") as f:
            f.write(b"n\n")
        os.utime(os.path.join(fixture.dir, "in.txt"), (OLD, OLD))
        stdin = file(os.path.join(fixture.dir, "in.txt"), os.O_RDONLY)
    else:
        stdin, answers_w = os.pipe()
        opened.append(stdin)
        if mode.stdin == "slow":
            os.set_blocking(stdin, False)
    out_path = os.path.join(fixture.dir, "run.log") if mode.stdout == "dir" else os.path.join(root, "stdout.txt")
    out_r = None
    if mode.stdout == "pipe":
        out_r, stdout = os.pipe()
        opened.append(stdout)
    else:
        stdout = file(out_path, os.O_WRONLY | os.O_CREAT)
    err_path = os.path.join(fixture.dir, "err.log") if mode.stderr == "dir" else os.path.join(root, "stderr.txt")
    stderr = file(err_path, os.O_WRONLY | os.O_CREAT)

    # The snapshot of the own files is of what the run was given.
    fixture.before = {**fixture.before, **{n: snapshot(os.path.join(fixture.dir, n)) for n in mode.own_names()}}
    argv = command(settings, mode, root, point, trace)
    started = time.monotonic()
    process = subprocess.Popen(argv, cwd=fixture.dir, stdin=stdin, stdout=stdout, stderr=stderr,
                               start_new_session=True, env=ENVIRONMENT)
    for fd in opened:
        os.close(fd)
    output = bytearray()
    timed_out = False
    answered = 0
    if out_r is not None:
        while True:
            left = DEADLINE - (time.monotonic() - started)
            if left <= 0:
                timed_out = True
                break
            ready, _, _ = select.select([out_r], [], [], left)
            if not ready:
                continue
            chunk = os.read(out_r, 65536)
            if not chunk:
                break
            output += chunk
            if answers_w is not None:
                questions = QUESTION.findall(output.decode("latin-1"))
                for name, _ in questions[answered:]:
                    try:
                        os.write(answers_w, (intended_answer(name) + "\n").encode())
                    except BrokenPipeError:
                        pass
                answered = len(questions)
        os.close(out_r)
    try:
        status = process.wait(timeout=max(0.1, DEADLINE - (time.monotonic() - started)))
    except subprocess.TimeoutExpired:
        timed_out = True
    if timed_out:
        os.killpg(process.pid, signal.SIGKILL)
        status = process.wait()
    if answers_w is not None:
        os.close(answers_w)
    fixture.release()
    if mode.namespace and status > 128:
        status = -(status - 128)  # unshare gives a signal's death as 128 + the signal
    if out_r is None:
        try:
            with open(out_path, "rb") as f:
                output = f.read()
        except FileNotFoundError:
            output = b""  # the run deleted its own log: (a) says so
    record = Record(bytes(output).decode("latin-1"))
    try:
        with open(err_path, "rb") as f:
            error_record = Record(f.read().decode("latin-1"))
    except FileNotFoundError:
        error_record = Record("")  # the run deleted its own error file: (a) says so
    problems = check(mode, fixture, record, status, timed_out, settings.exits, error_record)
    injected = ""
    trace_text = ""
    trace_path = os.path.join(root, "trace.txt")
    if os.path.exists(trace_path):
        with open(trace_path, encoding="latin-1") as f:
            trace_text = f.read()
        own = point[0] if point is not None else None
        injected = next((line for line in trace_text.splitlines()
                         if "(INJECTED)" in line and (own is None or line.startswith(own + "("))), "")
    if not problems:
        shutil.rmtree(root, ignore_errors=True)
    return {"mode": mode.name, "point": point, "status": status, "problems": problems, "injected": injected,
            "trace": trace_text if trace else "", "root": root}

