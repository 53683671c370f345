#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang in build-fuzz and runs
# each for a bounded time on a copy of its seed corpus, two at a time. Fails
# on any crash, hang, sanitizer report or memory overrun, naming the target
# and keeping the reproducer under build-fuzz/findings/.
# Needs clang++ and libFuzzer's runtime (Debian: clang and, for clang N,
# libclang-rt-N-dev; scripts/ensure_deps.sh test installs them).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${TALVEN_FUZZ_SECONDS:-20}
jobs=${TALVEN_FUZZ_JOBS:-2}
build=${TALVEN_FUZZ_BUILD:-build-fuzz}

if ! command -v clang++ >/dev/null; then
  echo "run_fuzzers: clang++ is not installed" >&2
  exit 1
fi
# A build directory configured with another compiler cannot be switched;
# it is left alone.
if [ -f "$build/CMakeCache.txt" ] &&
   ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
  echo "run_fuzzers: $build holds a build with another compiler than clang++;" \
    "remove it or set TALVEN_FUZZ_BUILD to another directory" >&2
  exit 1
fi
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEN_FUZZ=ON >/dev/null

targets=()
for src in tests/fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  [ "$name" = fuzz_support ] && continue
  targets+=("$name")
done
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}"

work=$(mktemp -d /tmp/talven-fuzz-run.XXXXXX)
trap 'rm -rf "$work"' EXIT
findings="$build/findings"
rm -rf "$findings"

# Runs one target in its own directory; its exit status goes to a file.
run_one() {
  local t=$1 dir="$work/$1"
  mkdir -p "$dir/corpus" "$dir/artifacts" "$dir/tmp"
  if [ -d "tests/fuzz/corpus/$t" ]; then
    cp -R "tests/fuzz/corpus/$t/." "$dir/corpus/"
  fi
  local rc=0
  TMPDIR="$dir/tmp" \
  ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}" \
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    "$build/$t" "$dir/corpus" -max_total_time="$seconds" -timeout=5 \
      -rss_limit_mb=1024 -max_len=8192 -print_final_stats=1 \
      -artifact_prefix="$dir/artifacts/" >"$dir/log" 2>&1 || rc=$?
  echo "$rc" >"$dir/status"
}

running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "fuzzing $t for ${seconds}s"
  run_one "$t" &
  running=$((running + 1))
done
wait

failed=()
for t in "${targets[@]}"; do
  dir="$work/$t"
  rc=$(cat "$dir/status" 2>/dev/null || echo missing)
  if [ "$rc" = 0 ] && [ -z "$(ls -A "$dir/artifacts")" ]; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" |
           grep -o '[0-9]*$' || true)
    echo "$t: ok (${runs:-?} runs)"
    continue
  fi
  failed+=("$t")
  mkdir -p "$findings/$t"
  cp "$dir/log" "$findings/$t/log"
  cp -R "$dir/artifacts/." "$findings/$t/" 2>/dev/null || true
  echo "=== $t FAILED (exit status $rc) ===" >&2
  tail -n 60 "$dir/log" >&2
  for a in "$findings/$t"/*; do
    [ "$(basename "$a")" = log ] && continue
    echo "reproducer: $a  (run: $build/$t $a)" >&2
  done
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "run_fuzzers: failures in ${failed[*]}" >&2
  exit 1
fi
echo "all fuzz targets ran clean"
