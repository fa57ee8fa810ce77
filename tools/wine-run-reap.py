#!/usr/bin/env python3
"""Parent of a program that tools/wine-run.sh has Wine start from Windows.

Wine starts a program from Windows through a double fork, so its Unix process
is nobody's child and how it ended (a signal from the kernel's OOM killer,
say) would be lost. This process takes it in as its child: it is the child
subreaper until the program turns up among its children, then waits for it
and ends as it ended: with its exit code, or with 128 + the signal.
  wine-run-reap.py <wine> <starter.exe> <program> [args...]
The program is the earliest process that turns up here under the program's
file name (the starter may also start Wine's server, which is not it); a
signal that ends this process is passed on to the starter and the program.
"""
import ctypes
import os
import signal
import sys
import time

PR_SET_CHILD_SUBREAPER = 36


def set_subreaper(on):
    libc = ctypes.CDLL(None, use_errno=True)
    return libc.prctl(PR_SET_CHILD_SUBREAPER, 1 if on else 0, 0, 0, 0) == 0


def children():
    me = os.getpid()
    found = set()
    for tid in os.listdir(f"/proc/{me}/task"):
        try:
            with open(f"/proc/{me}/task/{tid}/children") as f:
                found.update(int(pid) for pid in f.read().split())
        except OSError:
            pass
    return found


def names_program(pid, name):
    """True when the process's first argument is a path to a file of that name
    (or, once it has ended and has no arguments left, its short name is)."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            first = f.read().split(b"\0", 1)[0].decode("utf-8", "replace")
        if not first:
            with open(f"/proc/{pid}/comm") as f:
                return f.read().strip().lower() == name[:15]
    except OSError:
        return False
    return first.replace("\\", "/").rsplit("/", 1)[-1].strip('"').lower() == name


def start_time(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return int(f.read().rsplit(")", 1)[1].split()[19])
    except (OSError, ValueError, IndexError):
        return 0


def status_code(status):
    if os.WIFSIGNALED(status):
        return 128 + os.WTERMSIG(status)
    return os.WEXITSTATUS(status)


def main(argv):
    if not set_subreaper(True):
        os.execv(argv[0], argv)
    starter = os.fork()
    if starter == 0:
        os.execv(argv[0], argv)

    name = os.path.basename(argv[2]).lower()
    program = None

    def pass_on(signum, _frame):
        for pid in (starter, program):
            if pid:
                try:
                    os.kill(pid, signum)
                except OSError:
                    pass

    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, pass_on)

    # Found while it is young: what it starts later is not taken in.
    starter_status = None
    while True:
        others = [pid for pid in children() - {starter} if names_program(pid, name)]
        if others:
            program = min(others, key=start_time)
            break
        if starter_status is not None:
            break
        pid, status = os.waitpid(starter, os.WNOHANG)
        if pid:
            starter_status = status  # one look more: the program may have ended already
        else:
            time.sleep(0.002)
    set_subreaper(False)

    if program is None:
        return status_code(starter_status)
    _, status = os.waitpid(program, 0)
    if starter_status is None:
        os.waitpid(starter, 0)
    return status_code(status)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
