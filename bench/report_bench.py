#!/usr/bin/env python3
"""Times the real ruvak, from its exec to the report file closed (seen
through inotify), driven through a pseudo-terminal with the hand-over block
on descriptor 3 as SETUP.EXE passes it; beside it, taking turns run by run,
the floor (a static C program, started the same way, that reads the log and
writes a file of the report's size), the leanest sort and awk pipeline that
makes the same listing, and cat of the log into a file. Prints medians with
their spread; figures only."""
import os
import select
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_lib  # noqa: E402

RUNS = int(os.environ.get("BENCH_RUNS", "5"))

# The report form: to user ZZZZ, dates 00-00-00 to 12-31-99, output to disk,
# [F5], then [RETURN] to take the offered file name.
DOWN, DELETE, BACKSPACE, F5 = b"\x1b[B", b"\x1b[3~", b"\x7f", b"\x1b[15~"
KEYS = (b"a" + DOWN * 2 + DELETE + b"ZZZZ" + DOWN * 2 + BACKSPACE * 6 +
        b"123199" + DOWN * 3 + b"d" + F5 + b"\r")


def wait_closed(r, watch, name, send_keys):
    """Reads the terminal until `name` is closed after writing; the keys go
    in once the program has the terminal in raw mode, all at once, as typed
    ahead. Returns the seconds from exec to the close."""
    sent = not send_keys
    end = r.start + 30
    while time.monotonic() < end:
        ready, _, _ = select.select([r.fd, watch.fd], [], [], 0.0002 if not sent else 1.0)
        now = time.monotonic()
        if watch.fd in ready and name in watch.closed_names():
            return now - r.start
        if r.fd in ready:
            try:
                os.read(r.fd, 65536)
            except OSError:
                break
        if not sent and not termios.tcgetattr(r.fd)[3] & termios.ICANON:
            os.write(r.fd, KEYS)
            sent = True
    sys.exit("report_bench: %s was not written" % name)


def program_once(argv, work, block, name, send_keys):
    path = os.path.join(work, name)
    if os.path.exists(path):
        os.remove(path)
    watch = bench_lib.CloseWatch(work)
    try:
        r = bench_lib.Run(argv, work, "xterm-256color", block)
        elapsed = wait_closed(r, watch, name, send_keys)
        r.kill()
    finally:
        watch.close()
    return elapsed


def timed(argv):
    start = time.monotonic()
    subprocess.run(argv, check=True)
    return time.monotonic() - start


def main():
    ruvak, work, pipeline = sys.argv[1], sys.argv[2], sys.argv[3]
    log = os.path.join(work, "TALVEN.LOG")
    block = os.path.join(work, "block")
    # The size of the report decides what the floor writes.
    program_once([ruvak], work, block, "REPORT.TXT", True)
    size = os.path.getsize(os.path.join(work, "REPORT.TXT"))
    floor = bench_lib.build_static(work, "report_floor", bench_lib.REPORT_FLOOR_SOURCE)
    rows = {}
    names = ("ruvak, exec to file closed", "floor: C, log read, same bytes written",
             "sort + awk", "cat log > file")
    for _ in range(RUNS):
        rows.setdefault(names[0], []).append(
            program_once([ruvak], work, block, "REPORT.TXT", True))
        rows.setdefault(names[1], []).append(
            program_once([floor, log, os.path.join(work, "FLOOR.TXT"), str(size)],
                         work, None, "FLOOR.TXT", False))
        rows.setdefault(names[2], []).append(
            timed(["bash", pipeline, log, os.path.join(work, "PIPE.TXT")]))
        rows.setdefault(names[3], []).append(
            timed(["sh", "-c", 'cat "$0" >"$1"', log, os.path.join(work, "CAT.TXT")]))
    report_rows = sum(1 for _ in open(os.path.join(work, "REPORT.TXT"), "rb"))
    pipe_rows = sum(1 for _ in open(os.path.join(work, "PIPE.TXT"), "rb"))
    print("report %d bytes, %d lines (with page headers and footers); pipeline lines %d"
          % (size, report_rows, pipe_rows))
    print("median (lowest-highest) of %d runs, taking turns:" % RUNS)
    for name in names:
        print("  %-40s %s ms" % (name, bench_lib.fmt(rows[name], 1000.0)))
    ratios = [a / b for a, b in zip(rows[names[0]], rows[names[1]])]
    print("  ruvak / floor, run by run: %s" % bench_lib.fmt(ratios))
    ratios = [a / b for a, b in zip(rows[names[0]], rows[names[2]])]
    print("  ruvak / sort + awk, run by run: %s" % bench_lib.fmt(ratios))


if __name__ == "__main__":
    main()
