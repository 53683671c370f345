#!/usr/bin/env python3
"""Time to the first complete frame and peak memory of two builds of talven
(static and shared libraries), medians of several runs, with the shared
libraries each build needs."""
import os
import statistics
import subprocess
import sys

os.environ.setdefault("BENCH_IDLE", "0.3")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import menu_bench  # noqa: E402

RUNS = int(os.environ.get("BENCH_RUNS", "15"))


def libraries(path):
    out = subprocess.run(["ldd", path], capture_output=True, text=True).stdout
    names = [line.split()[0] for line in out.splitlines() if "=>" in line]
    return ", ".join(os.path.basename(n).split(".so")[0] for n in names)


def main():
    static, shared, install = sys.argv[1], sys.argv[2], sys.argv[3]
    block = os.path.join(install, "BLOCK")
    rows = []
    for name, build in (("static", static), ("shared", shared)):
        talven = os.path.join(build, "talven")
        runs = [menu_bench.measure([talven], install, block) for _ in range(RUNS)]
        frame = statistics.median(r["first frame ms"] for r in runs)
        peak = statistics.median(r["peak memory KB"] for r in runs)
        rows.append((name, frame, peak, os.path.getsize(talven), libraries(talven)))
    print("%-8s %16s %12s %12s  %s" % ("talven", "first frame ms", "peak KB", "size bytes",
                                        "shared libraries"))
    for name, frame, peak, size, libs in rows:
        print("%-8s %16.2f %12.0f %12d  %s" % (name, frame, peak, size, libs))
    print("shared - static: %+.2f ms to the first frame, %+.0f KB peak memory"
          % (rows[1][1] - rows[0][1], rows[1][2] - rows[0][2]))


if __name__ == "__main__":
    main()
