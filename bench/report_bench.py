#!/usr/bin/env python3
"""Times the real ruvak, from its exec to the report file written and
closed, driven through a pseudo-terminal with the hand-over block on
descriptor 3 as SETUP.EXE passes it; beside it the leanest sort and awk
pipeline that makes the same listing, and the floor: reading the log and
writing a file of it once. Prints medians; figures only."""
import fcntl
import os
import pty
import select
import signal
import statistics
import struct
import subprocess
import sys
import termios
import time

RUNS = int(os.environ.get("BENCH_RUNS", "5"))

# The report form: to user ZZZZ, dates 00-00-00 to 12-31-99, output to disk,
# [F5], then [RETURN] to take the offered file name.
DOWN, DELETE, BACKSPACE, F5 = b"\x1b[B", b"\x1b[3~", b"\x7f", b"\x1b[15~"
KEYS = (b"a" + DOWN * 2 + DELETE + b"ZZZZ" + DOWN * 2 + BACKSPACE * 6 +
        b"123199" + DOWN * 3 + b"d" + F5 + b"\r")


def open_by(pid, path):
    """True while the process holds the file open."""
    try:
        for fd in os.listdir("/proc/%d/fd" % pid):
            try:
                if os.readlink("/proc/%d/fd/%s" % (pid, fd)) == path:
                    return True
            except OSError:
                pass
    except OSError:
        return False
    return False


def ruvak_once(ruvak, work, block):
    report = os.path.join(work, "REPORT.TXT")
    if os.path.exists(report):
        os.remove(report)
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(work)
        f = os.open(block, os.O_RDONLY)
        if f != 3:
            os.dup2(f, 3)
            os.close(f)
        os.set_inheritable(3, True)
        try:
            os.execvpe(ruvak, [ruvak], dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8"))
        finally:
            os._exit(127)
    # The keys go in once the program has the terminal in raw mode, all at
    # once, as typed ahead.
    sent = False
    end = start + 30
    while time.monotonic() < end:
        if select.select([fd], [], [], 0.0002)[0]:
            try:
                os.read(fd, 65536)
            except OSError:
                break
        if not sent and not termios.tcgetattr(fd)[3] & termios.ICANON:
            os.write(fd, KEYS)
            sent = True
        if sent and os.path.exists(report) and not open_by(pid, report):
            break
    elapsed = time.monotonic() - start
    written = os.path.exists(report) and not open_by(pid, report)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(fd)
    if not written:
        sys.exit("report_bench: ruvak wrote no report")
    return elapsed


def timed(argv):
    start = time.monotonic()
    subprocess.run(argv, check=True)
    return time.monotonic() - start


def main():
    ruvak, work, pipeline = sys.argv[1], sys.argv[2], sys.argv[3]
    log = os.path.join(work, "TALVEN.LOG")
    block = os.path.join(work, "block")
    rows = {}
    for _ in range(RUNS):
        rows.setdefault("ruvak, exec to file written", []).append(ruvak_once(ruvak, work, block))
        rows.setdefault("sort + awk", []).append(timed(["bash", pipeline, log, os.path.join(work, "PIPE.TXT")]))
        rows.setdefault("floor: cat log > file", []).append(
            timed(["sh", "-c", 'cat "$0" >"$1"', log, os.path.join(work, "FLOOR.TXT")]))
    report_rows = sum(1 for _ in open(os.path.join(work, "REPORT.TXT"), "rb"))
    pipe_rows = sum(1 for _ in open(os.path.join(work, "PIPE.TXT"), "rb"))
    print("report lines %d (with page headers and footers), pipeline lines %d" % (report_rows, pipe_rows))
    ruvak_s = statistics.median(rows["ruvak, exec to file written"])
    for name, times in rows.items():
        med = statistics.median(times)
        print("%-32s %8.3f s  %5.2fx ruvak" % ("median of %d, %s" % (RUNS, name), med, med / ruvak_s))


if __name__ == "__main__":
    main()
