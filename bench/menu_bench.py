#!/usr/bin/env python3
"""Measures the menu shell against two menu programs of the system in a
pseudo-terminal of 80x25, the three taking turns run by run and each timed
from its exec: time to the first complete frame and its bytes, bytes and
answer time per bar move under two terminal types, wakes, CPU and output per
second while idle, bytes per mouse motion that moves the bar, and peak
memory. The floor of the first frame, a static C program writing talven's
frame, runs in the same turns. Then the launch round trip of one shell and
of many at once beside `sh -c true`. Prints medians with their spread."""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_lib import ROWS, COLS, Run  # noqa: E402
import bench_lib  # noqa: E402

QUIET = 0.15
RUNS = int(os.environ.get("BENCH_RUNS", "5"))
IDLE_SECONDS = float(os.environ.get("BENCH_IDLE", "5"))
MOVES = 12
LAUNCHES = int(os.environ.get("BENCH_LAUNCHES", "10"))
SHELLS_AT_ONCE = int(os.environ.get("BENCH_SHELLS", "20"))
QUIET_TRIP = 0.03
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


def frame_of(argv, cwd, term, fd3):
    """The bytes of one first frame."""
    r = Run(argv, cwd, term, fd3)
    frame, _ = r.read_until(lambda d: len(d) > 500, 0.03)
    r.kill()
    return frame


def first_frame(argv, cwd, term, fd3=None):
    """Milliseconds from exec to the last byte of the first frame."""
    r = Run(argv, cwd, term, fd3)
    r.read_until(lambda d: len(d) > 500, 0.03)
    r.kill()
    return (r.last - r.start) * 1000.0


def open_sub_menu(r):
    """From the main menu (the bar on its first entry) into sub-menu 1,
    whose one entry runs `true`."""
    os.write(r.fd, b"\r")
    r.read_until(lambda d: True, QUIET, limit=2.0)


def round_trips(shells, times):
    """Sends the entry's key to every shell at once, `times` times; each
    trip lasts from the key to the last byte of its menu drawn again.
    Returns milliseconds, one per shell and trip. The reading loop does as
    little as it can, so that with many shells it adds little of its own."""
    out = []
    for _ in range(times):
        for r in shells:
            open_sub_menu(r)
        # Just after a tick of the clock (the same second for all), so
        # that no tick falls inside a trip.
        wait_second_edge(shells[0])
        for r in shells:
            r.drain(0)
        poller = bench_lib.select.poll()
        for r in shells:
            poller.register(r.fd, bench_lib.select.POLLIN)
        sent, last, tail, done = {}, {}, {}, set()
        for r in shells:
            sent[r.fd] = time.monotonic()
            os.write(r.fd, b"\r")
            last[r.fd] = sent[r.fd]
            tail[r.fd] = b""
        pending = set(sent)
        end = time.monotonic() + 5.0
        while pending and time.monotonic() < end:
            events = poller.poll(QUIET_TRIP * 1000)
            now = time.monotonic()
            if not events:
                # Every shell whose menu is back and quiet since is done.
                for fd in [fd for fd in pending if fd in done and now - last[fd] >= QUIET_TRIP]:
                    pending.discard(fd)
                    poller.unregister(fd)
                continue
            for fd, _ in events:
                try:
                    chunk = os.read(fd, 65536)
                except OSError:
                    pending.discard(fd)
                    poller.unregister(fd)
                    continue
                last[fd] = now
                # The menu is back once its last entry is drawn again.
                seen = tail[fd] + chunk
                if b"number 13" in seen:
                    done.add(fd)
                tail[fd] = seen[-16:]
        out += [(last[fd] - sent[fd]) * 1000.0 for fd in sent]
    return out


def launch(build, install, shells_at_once):
    """Round trips of one shell alone and of `shells_at_once` shells on the
    one installation, beside `sh -c true` from exec to its end, the three
    taking turns; milliseconds."""
    talven = os.path.join(build, "talven")
    block = os.path.join(install, "BLOCK")
    one, many, sh = [], [], []
    for _ in range(RUNS):
        r = Run([talven], install, "xterm-256color", block)
        r.read_until(lambda d: len(d) > 500, 0.03)
        one += round_trips([r], LAUNCHES)
        r.kill()
        for _ in range(LAUNCHES):
            sh.append(bench_lib.exec_to_exit(["/bin/sh", "-c", "true"], install) * 1000.0)
        rs = [Run([talven], install, "xterm-256color", block) for _ in range(shells_at_once)]
        for x in rs:
            x.read_until(lambda d: len(d) > 500, 0.03)
        many += round_trips(rs, 3)
        for x in rs:
            x.kill()
    return one, many, sh


def main():
    build, install, mouse_dir, logo_dir, work = (os.path.abspath(a) for a in sys.argv[1:6])
    menu = ["--menu", "Main Menu", "22", "76", "13"] + entries()
    talven = [os.path.join(build, "talven")]
    block = os.path.join(install, "BLOCK")
    # The floor: a static C program that writes the bytes of talven's first
    # frame to the terminal and waits.
    floor = bench_lib.build_static(work, "frame_floor", bench_lib.frame_floor_source(
        frame_of(talven, install, TERMS[0], block)))
    programs = [
        ("talven", talven, block),
        ("dialog", ["dialog"] + menu, None),
        ("whiptail", ["whiptail"] + menu, None),
    ]
    runs = {name: {t: [] for t in TERMS} for name, _, _ in programs}
    floor_ms = []
    for _ in range(RUNS):
        for term in TERMS:
            for name, argv, fd3 in programs:
                try:
                    runs[name][term].append(measure(argv, install, term, fd3, term == TERMS[0]))
                except OSError as e:
                    print("%s under %s: run lost (%s)" % (name, term, e), file=sys.stderr)
            if term == TERMS[0]:
                floor_ms.append(first_frame([floor], install, term))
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
    print()
    print("first frame, ms from exec, median (lowest-highest) of %d runs:" % RUNS)
    for name, _, _ in programs:
        ms = [r["first frame ms"] for r in runs[name][TERMS[0]]]
        print("  %-9s %s" % (name, bench_lib.fmt(ms)))
    print("  %-9s %s" % ("floor", bench_lib.fmt(floor_ms)))
    # Ratios run by run: each program's frame over the floor's of that run.
    for name, _, _ in programs:
        ratios = [r["first frame ms"] / f for r, f in zip(runs[name][TERMS[0]], floor_ms)]
        print("  %-9s / floor %s" % (name, bench_lib.fmt(ratios)))
    ratios = [t["first frame ms"] / min(d["first frame ms"], w["first frame ms"])
              for t, d, w in zip(runs["talven"][TERMS[0]], runs["dialog"][TERMS[0]],
                                 runs["whiptail"][TERMS[0]])]
    print("  talven / faster peer %s" % bench_lib.fmt(ratios))
    one, many, sh = launch(build, install, SHELLS_AT_ONCE)
    print()
    print("launch round trip (key to the menu drawn again after `true`), ms:")
    print("  one shell        %s" % bench_lib.fmt(one))
    print("  %d shells at once %s" % (SHELLS_AT_ONCE, bench_lib.fmt(many)))
    print("  sh -c true       %s (exec to its end)" % bench_lib.fmt(sh))
    print("  one shell / sh -c true %.2f; %d at once / one %.2f" % (
        statistics.median(one) / statistics.median(sh), SHELLS_AT_ONCE,
        statistics.median(many) / statistics.median(one)))
    frame, peak = big_logo(build, logo_dir)
    print("sign-on with a LOGO.TXT of 64 MB: first frame %.1f ms, peak memory %d KB" % (frame, peak))


if __name__ == "__main__":
    main()
