#!/usr/bin/env bash
# Times talven-setup's exports against cat of the same bytes: the journal
# import (journalctl JSON on standard input) at two sizes and with records
# that never finish, and log --csv over 100 installations with full logs;
# medians with their spread, and peak memory. Figures only; this is not a
# test. The inputs (about 1.7 GB) are made once in the work directory.
# Usage: bench/export_bench.sh [BUILD_DIR] [WORK_DIR]
#   BENCH_RUNS (5), BENCH_JOURNAL_LINES (1000000), BENCH_SITES (100)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$src/build-bench}")
generator=()
command -v ninja >/dev/null && [ ! -f "$build/CMakeCache.txt" ] && generator=(-G Ninja)
cmake -S "$src" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target talven-setup >/dev/null

if [ -n "${2:-}" ]; then
  work=$(realpath -m "$2")
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/export-bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
python3 "$src/bench/export_bench.py" "$build/talven-setup" "$work"
