#!/usr/bin/env python3
"""Measures the menu shell against two menu programs of the system in a
pseudo-terminal of 80x25, the three taking turns run by run: time to the
first complete frame and its bytes, bytes and answer time per bar move under
two terminal types, wakes, CPU and output per second while idle, bytes per
mouse motion that moves the bar, and peak memory. Prints medians."""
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
QUIET = 0.15
RUNS = int(os.environ.get("BENCH_RUNS", "5"))
IDLE_SECONDS = float(os.environ.get("BENCH_IDLE", "5"))
MOVES = 12
TERMS = ("xterm-256color", "linux")


def key_of(term, cap):
    """What the terminal sends for a key, from its terminfo entry."""
    out = subprocess.run(["tput", "-T", term, cap], capture_output=True).stdout
    return out or b"\x1b[B"


def entries():
    out = []
    for i in range(1, 14):
        out += [chr(64 + i), "Menu entry number %d" % i]
    return out


class Run:
    def __init__(self, argv, cwd, term, fd3=None):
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
            env = dict(os.environ, TERM=term, LANG="C.UTF-8")
            try:
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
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

    def drain(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            rr, _, _ = select.select([self.fd], [], [], max(0.0, end - time.monotonic()))
            if rr:
                self.data += os.read(self.fd, 65536)

    def schedstat(self):
        """(nanoseconds on a CPU, times the task was run) of every thread."""
        ns = runs = 0
        for tid in os.listdir("/proc/%d/task" % self.pid):
            with open("/proc/%d/task/%s/schedstat" % (self.pid, tid)) as f:
                a, _, c = f.read().split()
                ns += int(a)
                runs += int(c)
        return ns, runs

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


def bar_moves(r, key):
    moves, answers = [], []
    for _ in range(MOVES):
        sent = time.monotonic()
        os.write(r.fd, key)
        got, first = r.read_until(lambda d: True, QUIET, limit=2.0)
        moves.append(len(got))
        if first is not None:
            answers.append(first - sent)
    return moves, answers


def wait_second_edge(r):
    """Reads until just after the clock's next tick, so that a move does not
    share a read with it."""
    before = len(r.data)
    r.read_until(lambda d: len(d) > before, 0.05, limit=1.5)


def measure(argv, cwd, term, fd3, idle):
    r = Run(argv, cwd, term, fd3)
    # A short quiet time ends the frame, so that the clock's first tick
    # seldom counts as part of it.
    frame, _ = r.read_until(lambda d: len(d) > 500, 0.03)
    out = {"first frame ms": (r.last - r.start) * 1000.0,
           "first frame bytes": len(frame)}
    if fd3 is not None:
        wait_second_edge(r)
    moves, answers = bar_moves(r, key_of(term, "kcud1"))
    out["bytes per bar move"] = statistics.median(moves)
    out["key answer ms"] = statistics.median(answers) * 1000.0 if answers else float("nan")
    if idle:
        if fd3 is not None:
            wait_second_edge(r)
        (ns0, runs0), t0, n0 = r.schedstat(), time.monotonic(), len(r.data)
        r.drain(IDLE_SECONDS)
        ns1, runs1 = r.schedstat()
        span = time.monotonic() - t0
        out["idle wakes/s"] = (runs1 - runs0) / span
        out["idle CPU %"] = (ns1 - ns0) / 1e9 / span * 100.0
        out["idle bytes/s"] = (len(r.data) - n0) / span
        out["peak memory KB"] = r.peak_kb()
    r.kill()
    return out


def mouse_motion(build, mouse_dir):
    """Bytes that one motion report moving the bar by one entry costs, and
    the Down key for the same change, in talven with the mouse on."""
    r = Run([os.path.join(build, "talven")], mouse_dir, "xterm-256color",
            os.path.join(mouse_dir, "BLOCK"))
    r.read_until(lambda d: len(d) > 500, QUIET)
    # The entries start on row 9 (13 entries, one column from column 21).
    os.write(r.fd, b"\x1b[<35;30;9M")
    r.read_until(lambda d: True, QUIET, limit=2.0)
    motions = []
    for row in range(10, 21):
        wait_second_edge(r)
        os.write(r.fd, b"\x1b[<35;30;%dM" % row)
        got, _ = r.read_until(lambda d: True, QUIET, limit=2.0)
        motions.append(len(got))
    # The pointer is moved away from the entries, then the keys go back up.
    os.write(r.fd, b"\x1b[<35;70;21M")
    r.read_until(lambda d: True, QUIET, limit=2.0)
    keys = []
    for _ in range(10):
        wait_second_edge(r)
        os.write(r.fd, key_of("xterm-256color", "kcuu1"))
        got, _ = r.read_until(lambda d: True, QUIET, limit=2.0)
        keys.append(len(got))
    r.kill()
    return statistics.median(motions), statistics.median(keys)


def big_logo(build, logo_dir):
    """First frame and peak memory of the sign-on screen with a LOGO.TXT of
    64 MB, medians of RUNS starts."""
    frames, peaks = [], []
    for _ in range(RUNS):
        r = Run([os.path.join(build, "talven")], logo_dir, "xterm-256color")
        r.read_until(lambda d: len(d) > 500, 0.03)
        frames.append((r.last - r.start) * 1000.0)
        peaks.append(r.peak_kb())
        r.kill()
    return statistics.median(frames), statistics.median(peaks)


def visible_chars(argv, cwd, fd3=None):
    """Counts the non-blank cells of the first frame, through tmux."""
    sock = "menu-bench-%d-%s" % (os.getpid(), os.path.basename(argv[0]))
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
    build, install, mouse_dir, logo_dir = (os.path.abspath(a) for a in sys.argv[1:5])
    menu = ["--menu", "Main Menu", "22", "76", "13"] + entries()
    programs = [
        ("talven", [os.path.join(build, "talven")], os.path.join(install, "BLOCK")),
        ("dialog", ["dialog"] + menu, None),
        ("whiptail", ["whiptail"] + menu, None),
    ]
    runs = {name: {t: [] for t in TERMS} for name, _, _ in programs}
    for _ in range(RUNS):
        for term in TERMS:
            for name, argv, fd3 in programs:
                try:
                    runs[name][term].append(measure(argv, install, term, fd3, term == TERMS[0]))
                except OSError as e:
                    print("%s under %s: run lost (%s)" % (name, term, e), file=sys.stderr)
    results = {}
    for name, argv, fd3 in programs:
        main_runs = runs[name][TERMS[0]]
        med = {k: statistics.median(r[k] for r in main_runs) for k in main_runs[0]}
        med["frame bytes per visible char"] = med["first frame bytes"] / max(1, visible_chars(argv, install, fd3))
        med["bytes per bar move (linux)"] = statistics.median(
            r["bytes per bar move"] for r in runs[name]["linux"])
        results[name] = med
    motion, key = mouse_motion(build, mouse_dir)
    results["talven"]["bytes per mouse motion"] = motion
    results["talven"]["bytes per key, same move"] = key
    for name in ("dialog", "whiptail"):
        results[name]["bytes per mouse motion"] = float("nan")
        results[name]["bytes per key, same move"] = float("nan")
    print("%-30s %10s %10s %10s %9s %9s" % ("median of %d runs" % RUNS, "talven", "dialog", "whiptail", "/dialog", "/whiptail"))
    for k in results["talven"]:
        t, d, w = results["talven"][k], results["dialog"][k], results["whiptail"][k]
        rd = t / d if d else float("nan")
        rw = t / w if w else float("nan")
        print("%-30s %10.3f %10.3f %10.3f %9.2f %9.2f" % (k, t, d, w, rd, rw))
    frame, peak = big_logo(build, logo_dir)
    print("sign-on with a LOGO.TXT of 64 MB: first frame %.1f ms, peak memory %d KB" % (frame, peak))


if __name__ == "__main__":
    main()
