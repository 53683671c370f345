#!/usr/bin/env bash
# Builds everything and runs every test: a Release build with the unit,
# screen, end-to-end and packaging tests, then a Debug build under
# AddressSanitizer and UndefinedBehaviorSanitizer with the unit and screen
# tests, then the fuzzers for a short bounded time. Every stage runs even when
# an earlier one fails; the last line gives the totals. Whatever the tests
# start or leave (tmux servers, scratch files) is removed at the end, also
# after a failure or Ctrl+C.
set -uo pipefail
cd "$(dirname "$0")" || exit 1
scripts/ensure_deps.sh test || exit 1
# TALVEN_JOBS caps the parallel jobs (builds and tests); default: every core.
jobs=${TALVEN_JOBS:-$(nproc 2>/dev/null || echo 2)}

run=$(mktemp -d "${TMPDIR:-/tmp}/talven-test.XXXXXX")
# The tests' tmux servers put their sockets here, so that any left over can
# be found and ended.
export TMUX_TMPDIR=$run/tmux
mkdir -p "$TMUX_TMPDIR"
chmod 755 "$run" "$TMUX_TMPDIR"
cleanup() {
  local s
  for s in "$TMUX_TMPDIR"/tmux-*/*; do
    [ -S "$s" ] && tmux -S "$s" kill-server >/dev/null 2>&1
  done
  rm -rf "$run"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

passed=0
failed=0
skipped=0
totals() {
  local line="$passed passed, $failed failed"
  [ "$skipped" -eq 0 ] || line+=", $skipped skipped"
  echo "$line"
}

# build_dir PREFERRED TYPE SANITIZE: the preferred directory when it is free
# or already holds this kind of build, else PREFERRED-TYPE (another kind of
# build is never deleted or reconfigured).
build_dir() {
  local dir=$1 type=$2 sanitize=$3 cache=$1/CMakeCache.txt
  if [ -f "$cache" ] &&
     { ! grep -qx "CMAKE_BUILD_TYPE:STRING=$type" "$cache" ||
       { [ "$sanitize" = ON ] && ! grep -qx 'TALVEN_SANITIZE:BOOL=ON' "$cache"; } ||
       { [ "$sanitize" = OFF ] && grep -qx 'TALVEN_SANITIZE:BOOL=ON' "$cache"; } ||
       grep -qx 'TALVEN_SYSTEM_LIBS:BOOL=ON' "$cache"; }; then
    dir=$dir-$(echo "$type" | tr '[:upper:]' '[:lower:]')
    echo "test.sh: $1 holds another kind of build; using $dir" >&2
  fi
  echo "$dir"
}

# stage NAME DIR TYPE SANITIZE CTEST_ARGS...: configures, builds and tests.
stage() {
  local name=$1 dir=$2 type=$3 sanitize=$4
  shift 4
  local generator=()
  command -v ninja >/dev/null && [ ! -f "$dir/CMakeCache.txt" ] && generator=(-G Ninja)
  echo "== $name: $dir"
  if ! cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE="$type" \
         -DTALVEN_SANITIZE="$sanitize" -DBUILD_TESTING=ON >/dev/null ||
     ! cmake --build "$dir" -j "$jobs"; then
    echo "test.sh: the $name build failed" >&2
    failed=$((failed + 1))
    return
  fi
  local junit=$run/$name.xml
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --output-junit "$junit" "$@"
  if [ ! -f "$junit" ]; then
    failed=$((failed + 1))
    return
  fi
  local tests failures skips disabled
  tests=$(sed -n 's/^[[:space:]]*tests="\([0-9]*\)".*/\1/p' "$junit" | head -1)
  failures=$(sed -n 's/^[[:space:]]*failures="\([0-9]*\)".*/\1/p' "$junit" | head -1)
  skips=$(sed -n 's/^[[:space:]]*skipped="\([0-9]*\)".*/\1/p' "$junit" | head -1)
  disabled=$(sed -n 's/^[[:space:]]*disabled="\([0-9]*\)".*/\1/p' "$junit" | head -1)
  skips=$((${skips:-0} + ${disabled:-0}))
  passed=$((passed + ${tests:-0} - ${failures:-0} - skips))
  failed=$((failed + ${failures:-0}))
  skipped=$((skipped + skips))
}

stage release "$(build_dir build Release OFF)" Release OFF
stage sanitizers "$(build_dir build-asan Debug ON)" Debug ON -LE 'e2e|package|build'

# Every reader of outside bytes, fuzzed for a short bounded time.
echo "== fuzzers"
scripts/run_fuzzers.sh 2>&1 | tee "$run/fuzz.log"
fuzz_status=${PIPESTATUS[0]}
fuzz_ok=$(grep -c '^fuzz_[a-z_]*: ok' "$run/fuzz.log")
fuzz_failed=$(grep -c '^=== fuzz_[a-z_]* FAILED' "$run/fuzz.log")
if [ "$fuzz_status" -ne 0 ] && [ "$fuzz_failed" -eq 0 ]; then
  fuzz_failed=1
fi
passed=$((passed + fuzz_ok))
failed=$((failed + fuzz_failed))

totals
[ "$failed" -eq 0 ]
