#!/usr/bin/env bash
# Runs the menu benchmark: talven beside dialog and whiptail with the same 13
# entries and beside a static C floor writing talven's first frame, in a
# pseudo-terminal of 80x25, the programs taking turns run by run and timed
# from their exec; then the launch round trip (menu, `true`, menu) of one
# shell and of BENCH_SHELLS (20) at once beside `sh -c true`. Figures only;
# not a test. BENCH_RUNS and BENCH_IDLE (seconds) set the number of runs and
# the idle time measured in each.
# Usage: bench/menu_bench.sh [BUILD_DIR]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-bench}
missing=()
command -v dialog >/dev/null || missing+=(dialog)
command -v whiptail >/dev/null || missing+=(whiptail)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
generator=()
command -v ninja >/dev/null && [ ! -f "$build/CMakeCache.txt" ] && generator=(-G Ninja)
cmake -S "$src" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target talven menu_install >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/menu-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/plain" "$work/mouse" "$work/logo"
"$build/bench/menu_install" "$work/plain"
"$build/bench/menu_install" "$work/mouse" --mouse
# The sign-on screen with a LOGO.TXT of 64 MB (the logo shows 15 blocks of
# 74 bytes of it).
"$build/bench/menu_install" "$work/logo"
truncate -s 64M "$work/logo/LOGO.TXT"
command -v tmux >/dev/null || { echo "menu_bench: needs tmux" >&2; exit 1; }
mkdir "$work/floor"
python3 "$src/bench/menu_bench.py" "$build" "$work/plain" "$work/mouse" "$work/logo" "$work/floor"
