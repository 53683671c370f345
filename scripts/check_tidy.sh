#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the programs' own
# sources (platform/, shared/, talven/, ruvak/, setup/) as the build
# directory's compile_commands.json compiles them, several files at a time.
# Fails naming each warning; ends with 77 (skipped) when clang-tidy is not
# installed.
#   scripts/check_tidy.sh [BUILD_DIR]     (default: build)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
build=${1:-build}

tidy=""
for candidate in clang-tidy clang-tidy-14 clang-tidy-15 clang-tidy-16; do
  if command -v "$candidate" >/dev/null 2>&1; then
    tidy=$candidate
    break
  fi
done
if [ -z "$tidy" ]; then
  echo "check_tidy: clang-tidy is not installed; skipped" >&2
  exit 77
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "check_tidy: $build/compile_commands.json is missing; configure first" >&2
  exit 1
fi

root=$(pwd)
mapfile -t files < <(
  sed -n 's/^[[:space:]]*"file": "\(.*\)",\{0,1\}$/\1/p' \
    "$build/compile_commands.json" |
    grep -E "^$root/(platform|shared|talven|ruvak|setup)/[^/]*\.cpp$" |
    sort -u
)
if [ "${#files[@]}" -eq 0 ]; then
  echo "check_tidy: no sources of the programs in $build/compile_commands.json" >&2
  exit 1
fi

jobs=$(nproc 2>/dev/null || echo 2)
jobs=$(((jobs + 1) / 2))
[ "$jobs" -gt 8 ] && jobs=8
out=$(mktemp "${TMPDIR:-/tmp}/talven-tidy.XXXXXX")
trap 'rm -f "$out"' EXIT

printf '%s\0' "${files[@]}" |
  xargs -0 -n 4 -P "$jobs" "$tidy" -p "$build" --quiet >"$out" 2>/dev/null
warnings=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$out" | sort -u)
if [ -n "$warnings" ]; then
  echo "$warnings"
  echo "check_tidy: $(echo "$warnings" | wc -l) findings in ${#files[@]} files" >&2
  exit 1
fi
echo "check_tidy: ${#files[@]} files, no findings"
