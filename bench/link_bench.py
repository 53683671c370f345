#!/usr/bin/env python3
"""Time to the first complete frame (from exec) and peak memory of two builds
of talven (static and shared libraries), taking turns run by run, medians
with their spread, and the shared libraries each build needs."""
import os
import statistics
import subprocess
import sys

os.environ.setdefault("BENCH_IDLE", "0.3")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_lib  # noqa: E402
import menu_bench  # noqa: E402

RUNS = int(os.environ.get("BENCH_RUNS", "15"))


def libraries(path):
    out = subprocess.run(["ldd", path], capture_output=True, text=True).stdout
    names = [line.split()[0] for line in out.splitlines() if "=>" in line]
    return ", ".join(os.path.basename(n).split(".so")[0] for n in names)


def main():
    static, shared, install = sys.argv[1], sys.argv[2], sys.argv[3]
    block = os.path.join(install, "BLOCK")
    builds = (("static", static), ("shared", shared))
    runs = {name: [] for name, _ in builds}
    for _ in range(RUNS):
        for name, build in builds:
            runs[name].append(menu_bench.measure([os.path.join(build, "talven")], install,
                                                 "xterm-256color", block, True))
    rows = []
    for name, build in builds:
        talven = os.path.join(build, "talven")
        frames = [r["first frame ms"] for r in runs[name]]
        peak = statistics.median(r["peak memory KB"] for r in runs[name])
        rows.append((name, frames, peak, os.path.getsize(talven), libraries(talven)))
    print("%-8s %24s %10s %10s  %s" % ("talven", "first frame ms", "peak KB", "bytes",
                                        "shared libraries"))
    for name, frames, peak, size, libs in rows:
        print("%-8s %24s %10.0f %10d  %s" % (name, bench_lib.fmt(frames), peak, size, libs))
    print("shared - static: %+.2f ms to the first frame (median), %+.0f KB peak memory"
          % (statistics.median(rows[1][1]) - statistics.median(rows[0][1]),
             rows[1][2] - rows[0][2]))


if __name__ == "__main__":
    main()
