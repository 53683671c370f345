#!/usr/bin/env bash
# Times ruvak reporting the largest log the format allows (header naming
# record 32,767, every record in the ranges) to a file: the real program from
# its exec to the file closed, driven through a pseudo-terminal with the
# hand-over block on descriptor 3; beside it, taking turns, the floor (a
# static C program that reads the log and writes as many bytes as the
# report), the leanest sort + awk pipeline that makes the same listing, and
# cat of the log into a file. Figures only; this is not a test.
# Usage: bench/report_bench.sh [BUILD_DIR]   (BENCH_RUNS sets the runs)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$src/build-bench}")
generator=()
command -v ninja >/dev/null && [ ! -f "$build/CMakeCache.txt" ] && generator=(-G Ninja)
cmake -S "$src" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target report_bench ruvak >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/ruvak-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$build/bench/report_bench" init "$work"
log=$work/TALVEN.LOG
echo "log: $(($(stat -c %s "$log") / 76)) records of 76 bytes ($(stat -c %s "$log") bytes)"

# The report run alone, in process on the scripted terminal, best of three.
for _ in 1 2 3; do (cd "$work" && "$build/bench/report_bench" run OUT.TXT); done

member() { printf '%d:%s\n' "${#1}" "$1"; }
{
  printf 'TALVEN-HANDOVER 1\n'
  member ""; member ""; member ""; member "C"; member "${work#/}"
  member "BENCH"; member ""; member "0"; member "0"
} >"$work/block"
python3 "$src/bench/report_bench.py" "$build/ruvak" "$work" "$src/bench/report_pipeline.sh"

