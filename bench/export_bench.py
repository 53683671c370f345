#!/usr/bin/env python3
"""Times the exports of talven-setup against cat of the same input (both
reading it and writing into a pipe), in one run, taking turns run by run: `log --csv --journal` over journalctl JSON
exports of two sizes (and one whose records never finish, which fills the
import's table of open records), and `log --csv` over 100 installations
with full logs. Each figure is the median of the runs with its spread
(lowest-highest); peak memory is the child's maximum resident set as the
kernel counts it. Figures only; this is not a test.

Usage: export_bench.py TALVEN_SETUP WORKDIR"""
import os
import statistics
import sys
import time

RUNS = int(os.environ.get("BENCH_RUNS", "5"))
LINES = int(os.environ.get("BENCH_JOURNAL_LINES", "1000000"))
SITES = int(os.environ.get("BENCH_SITES", "100"))


def journal(path, lines, finish=True):
    """A journalctl -o json export: the shell's records started and
    finished by shells on a few hosts, among other services' lines."""
    if os.path.exists(path):
        return
    head = ('{"__CURSOR":"s=5f1c0a;i=%x;b=8e1f;m=2a;t=6641a27449fc0;x=77",'
            '"__REALTIME_TIMESTAMP":"1798913351000000",'
            '"__MONOTONIC_TIMESTAMP":"912345678",'
            '"_BOOT_ID":"8e1f6a2c4b1d4e0f9a3b5c7d9e1f2a3b","PRIORITY":"6",'
            '"SYSLOG_FACILITY":"1","SYSLOG_IDENTIFIER":"%s","SYSLOG_PID":"%d",'
            '"_PID":"%d","_UID":"0","_GID":"0","_COMM":"%s",'
            '"_TRANSPORT":"syslog","_HOSTNAME":"lab%d",'
            '"_MACHINE_ID":"3c4d5e6f7a8b9c0d1e2f3a4b5c6d7e8f","MESSAGE":"')
    with open(path + ".tmp", "w") as f:
        out = []
        for n in range(lines):
            record = n // 2 if finish else n
            host = record % 7
            if n % 5 == 4:
                out.append(head % (n, "sshd", 300 + host, 300 + host, "sshd", host) +
                           'Accepted publickey for user%d from 10.0.0.%d"}\n' % (n % 50, host))
            else:
                minute = record % 60
                message = ('user=USER%d app=\\"Word Proc %d\\" start=2027-01-02T09:%02d:00'
                           % (record % 40, record % 9, minute))
                if finish and n % 2 == 1:
                    message += ' stop=2027-01-02T10:%02d:00 minutes=60.00' % minute
                message += ' record=%d sysdir=/srv/talven tty=/dev/pts/%d' % (record, host)
                out.append(head % (n, "talven", 4000 + host, 4000 + host, "talven", host) +
                           message + '"}\n')
            if len(out) >= 10000:
                f.write("".join(out))
                out = []
        f.write("".join(out))
    os.rename(path + ".tmp", path)


def full_log(path):
    """A usage log with every one of its 32,767 records written."""
    if os.path.exists(path):
        return
    def rec(user, app, date, start, stop):
        return (user.ljust(20) + app.ljust(32) + date.ljust(8) + start.ljust(8) +
                stop.ljust(8)).encode("ascii")
    parts = [rec("", "TALVEN", "01-01-27", " 32767", ""), b"\0" * 76]
    for n in range(3, 32768):
        parts.append(rec("USER%d" % (n % 40), "Application %d" % (n % 26),
                         "%02d-%02d-27" % (1 + n % 12, 1 + n % 28),
                         "09:%02d:00" % (n % 60), "10:%02d:30" % (n % 60)))
    with open(path, "wb") as f:
        f.write(b"".join(parts))


def run(argv, stdin_path, memory=False):
    """Seconds from just before the spawn to the child reaped, its standard
    output a pipe that a cat of its own empties into /dev/null. With memory,
    the child runs under GNU time instead, and the result is its peak
    resident set in megabytes (a child spawned from this interpreter would
    count the interpreter's pages)."""
    fd_in = os.open(stdin_path or os.devnull, os.O_RDONLY)
    null = os.open(os.devnull, os.O_WRONLY)
    read_end, write_end = os.pipe()
    drain = os.posix_spawn("/bin/cat", ["/bin/cat"], os.environ,
                           file_actions=[(os.POSIX_SPAWN_DUP2, read_end, 0),
                                         (os.POSIX_SPAWN_DUP2, null, 1),
                                         (os.POSIX_SPAWN_CLOSE, write_end)])
    os.close(read_end)
    report = None
    if memory:
        report = os.path.join(os.path.dirname(stdin_path or argv[-1]), "time.out")
        argv = ["/usr/bin/time", "-f", "%M", "-o", report] + argv
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, fd_in, 0),
                                       (os.POSIX_SPAWN_DUP2, write_end, 1),
                                       (os.POSIX_SPAWN_CLOSE, null)])
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    os.close(write_end)
    os.waitpid(drain, 0)
    os.close(fd_in)
    os.close(null)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s" % " ".join(argv))
    if memory:
        with open(report) as f:
            return int(f.read().split()[-1]) / 1024.0
    return elapsed


def spread(values, scale, unit):
    return "%.1f %s (%.1f-%.1f)" % (statistics.median(values) * scale, unit,
                                     min(values) * scale, max(values) * scale)


def main():
    setup, work = sys.argv[1], sys.argv[2]
    cat = "/bin/cat"
    cases = []
    for name, lines, finish in (("journal, %d lines" % (LINES // 10), LINES // 10, True),
                                ("journal, %d lines" % LINES, LINES, True),
                                ("journal, %d never finished" % LINES, LINES, False)):
        path = os.path.join(work, "journal-%d-%s.json" % (lines, "f" if finish else "o"))
        journal(path, lines, finish)
        cases.append((name, [setup, "log", "--csv", "--journal"], path, [cat, path],
                      os.path.getsize(path)))
    dirs = []
    for n in range(SITES):
        d = os.path.join(work, "site%03d" % n)
        os.makedirs(d, exist_ok=True)
        full_log(os.path.join(d, "TALVEN.LOG"))
        dirs.append(d)
    logs = [os.path.join(d, "TALVEN.LOG") for d in dirs]
    cases.append(("log --csv, %d installations" % SITES, [setup, "log", "--csv"] + dirs, None,
                  [cat] + logs, sum(os.path.getsize(p) for p in logs)))

    results = {c[0]: {"t": [], "rss": [], "cat": [], "ratio": []} for c in cases}
    for _ in range(RUNS):
        for name, argv, stdin, cat_argv, _size in cases:
            r = results[name]
            # Taking turns: cat first on odd runs, the export first on even.
            order = [("cat", cat_argv, None), ("t", argv, stdin)]
            if len(r["t"]) % 2:
                order.reverse()
            times = {}
            for key, a, s in order:
                times[key] = run(a, s)
            r["t"].append(times["t"])
            r["cat"].append(times["cat"])
            r["ratio"].append(times["t"] / times["cat"])
            r["rss"].append(run(argv, stdin, memory=True))
    print("%d runs each, medians (lowest-highest)" % RUNS)
    for name, _a, _s, _c, size in cases:
        r = results[name]
        print("%s (%.0f MB in):" % (name, size / 1e6))
        print("  talven-setup %s, cat %s" % (spread(r["t"], 1000, "ms"),
                                             spread(r["cat"], 1000, "ms")))
        print("  ratio to cat %s; peak memory %s" % (
            spread(r["ratio"], 1, "x"), spread(r["rss"], 1, "MB")))


if __name__ == "__main__":
    main()
