#!/usr/bin/env bash
# What linking the system's shared libraries (as the Debian package does)
# costs at start: talven of the plain build (terminal library and C++
# runtime linked statically) beside talven built with TALVEN_SYSTEM_LIBS=ON,
# each started at a main menu of 13 entries in a pseudo-terminal of 80x25.
# Figures only; not a test.
# Usage: bench/link_bench.sh [STATIC_BUILD_DIR [SHARED_BUILD_DIR]]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
static=${1:-$src/build-bench}
shared=${2:-$src/build-bench-shared}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
for b in "$static:OFF" "$shared:ON"; do
  dir=${b%:*}
  g=("${generator[@]}")
  [ -f "$dir/CMakeCache.txt" ] && g=()
  cmake -S "$src" -B "$dir" "${g[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DTALVEN_SYSTEM_LIBS="${b##*:}" >/dev/null
  cmake --build "$dir" --target talven menu_install >/dev/null
done
work=$(mktemp -d "${TMPDIR:-/tmp}/link-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$static/bench/menu_install" "$work"
python3 "$src/bench/link_bench.py" "$static" "$shared" "$work"
