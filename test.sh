#!/usr/bin/env bash
# Builds everything and runs every test: a Release build with the unit,
# screen and end-to-end tests, then a Debug build under AddressSanitizer and
# UndefinedBehaviorSanitizer with the unit and screen tests.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure_deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

if [ -f build/CMakeCache.txt ] && ! grep -q 'CMAKE_BUILD_TYPE:STRING=Release' build/CMakeCache.txt; then
  rm -rf build
fi
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug -DTALVEN_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE e2e

# Every reader of outside bytes, fuzzed for a short bounded time.
scripts/run_fuzzers.sh
echo "all tests passed"
