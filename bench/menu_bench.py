#!/usr/bin/env python3
"""Measures the menu shell against two menu programs of the system in a
pseudo-terminal of 80x25: time to the first complete frame, bytes of that
frame, bytes and answer time per bar move, CPU and output while idle, and
peak memory. Prints medians of several runs and each figure as a ratio."""
import os
import pty
import select
import signal
import statistics
import struct
import subprocess
import sys
import termios
import fcntl
import time

ROWS, COLS = 25, 80
MARKER = b"number 13"
QUIET = 0.15
RUNS = int(os.environ.get("BENCH_RUNS", "5"))
IDLE_SECONDS = float(os.environ.get("BENCH_IDLE", "10"))
MOVES = 12
TICK = os.sysconf("SC_CLK_TCK")


def entries():
    out = []
    for i in range(1, 14):
        out += [chr(64 + i), "Menu entry number %d" % i]
    return out


class Run:
    def __init__(self, argv, cwd, fd3=None):
        pid, fd = pty.fork()
        if pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
            os.chdir(cwd)
            if fd3 is not None:
                f = os.open(fd3, os.O_RDONLY)
                if f != 3:
                    os.dup2(f, 3)
                    os.close(f)
                os.set_inheritable(3, True)
            env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
            os.execvpe(argv[0], argv, env)
        self.pid, self.fd = pid, fd
        self.start = time.monotonic()
        self.data = b""
        self.last = self.start

    def read_until(self, pred, quiet, limit=10.0):
        """Reads until pred(data) holds and no byte came for `quiet` s."""
        got = b""
        seen = False
        first = None
        end = time.monotonic() + limit
        while time.monotonic() < end:
            r, _, _ = select.select([self.fd], [], [], quiet)
            if not r:
                if seen or pred(self.data):
                    return got, first
                continue
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            now = time.monotonic()
            if first is None:
                first = now
            self.last = now
            self.data += chunk
            got += chunk
            seen = pred(self.data)
        return got, first

    def cpu(self):
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK

    def peak_kb(self):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def kill(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        except OSError:
            pass
        os.close(self.fd)


def measure(argv, cwd, fd3=None, down=b"\x1bOB"):
    r = Run(argv, cwd, fd3)
    frame, _ = r.read_until(lambda d: len(d) > 500, QUIET)
    first_frame = r.last - r.start
    frame_bytes = len(frame)
    moves, answers = [], []
    for _ in range(MOVES):
        sent = time.monotonic()
        os.write(r.fd, down)
        got, first = r.read_until(lambda d: True, QUIET, limit=2.0)
        moves.append(len(got))
        if first is not None:
            answers.append(first - sent)
    cpu0, t0, n0 = r.cpu(), time.monotonic(), len(r.data)
    end = t0 + IDLE_SECONDS
    while time.monotonic() < end:
        rr, _, _ = select.select([r.fd], [], [], max(0.0, end - time.monotonic()))
        if rr:
            r.data += os.read(r.fd, 65536)
    idle_t = time.monotonic() - t0
    idle_cpu = (r.cpu() - cpu0) / idle_t * 100.0
    idle_bps = (len(r.data) - n0) / idle_t
    peak = r.peak_kb()
    r.kill()
    return {
        "first frame ms": first_frame * 1000.0,
        "first frame bytes": frame_bytes,
        "bytes per bar move": statistics.median(moves),
        "key answer ms": statistics.median(answers) * 1000.0 if answers else float("nan"),
        "idle CPU %": idle_cpu,
        "idle bytes/s": idle_bps,
        "peak memory KB": peak,
    }


def visible_chars(argv, cwd, fd3=None):
    """Counts the non-blank cells of the first frame, through tmux."""
    sock = "menu-bench-%d" % os.getpid()
    cmd = " ".join("'%s'" % a.replace("'", "'\\''") for a in argv)
    if fd3:
        cmd += " 3<'%s'" % fd3
    subprocess.run(["tmux", "-L", sock, "-f", "/dev/null", "new-session", "-d",
                    "-x", str(COLS), "-y", str(ROWS),
                    "cd '%s' && TERM=xterm-256color LANG=C.UTF-8 %s" % (cwd, cmd)],
                   check=True)
    text = ""
    for _ in range(100):
        time.sleep(0.05)
        text = subprocess.run(["tmux", "-L", sock, "capture-pane", "-p"],
                              capture_output=True, text=True).stdout
        if "number 13" in text:
            time.sleep(0.2)
            text = subprocess.run(["tmux", "-L", sock, "capture-pane", "-p"],
                                  capture_output=True, text=True).stdout
            break
    subprocess.run(["tmux", "-L", sock, "kill-server"], capture_output=True)
    return sum(1 for ch in text if not ch.isspace())


def main():
    build, install = sys.argv[1], sys.argv[2]
    talven = [os.path.join(build, "talven")]
    programs = [
        ("talven", talven, install, os.path.join(install, "BLOCK")),
        ("dialog", ["dialog", "--menu", "Main Menu", "22", "76", "13"] + entries(), install, None),
        ("whiptail", ["whiptail", "--menu", "Main Menu", "22", "76", "13"] + entries(), install, None),
    ]
    results = {}
    for name, argv, cwd, fd3 in programs:
        runs = [measure(argv, cwd, fd3) for _ in range(RUNS)]
        med = {k: statistics.median(r[k] for r in runs) for k in runs[0]}
        med["frame bytes per visible char"] = med["first frame bytes"] / max(1, visible_chars(argv, cwd, fd3))
        results[name] = med
    keys = list(results["talven"].keys())
    print("%-30s %10s %10s %10s %9s %9s" % ("median of %d runs" % RUNS, "talven", "dialog", "whiptail", "/dialog", "/whiptail"))
    for k in keys:
        t, d, w = results["talven"][k], results["dialog"][k], results["whiptail"][k]
        rd = t / d if d else float("nan")
        rw = t / w if w else float("nan")
        print("%-30s %10.2f %10.2f %10.2f %9.2f %9.2f" % (k, t, d, w, rd, rw))


if __name__ == "__main__":
    main()
