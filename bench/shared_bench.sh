#!/usr/bin/env bash
# N menu shells at N terminals on one installation, each running a short
# entry M times at once with the others; prints the usage records expected
# and the records found (written, and closed by their own shell: a stop time
# no earlier than the entry's run took). Figures only; this is not a test.
# Usage: bench/shared_bench.sh [N] [M] [BUILD_DIR]
set -uo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
shells=${1:-5}
runs=${2:-20}
build=${3:-$src/build}
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j4 --target talven talven-setup >/dev/null
export TALVEN_BIN=$build TALVEN_SOURCE_DIR=$src
source "$src/tests/e2e/lib.sh"
source "$src/tests/e2e/shell_fixture.sh"
source "$src/tests/e2e/shared_fixture.sh"

work=$(e2e_workdir)
shell_install "$work"
# Backup runs for a second, so that the shells' runs overlap.
sed -i 's/^command = "true"$/command = "sleep 1"/' "$work/talven.toml"
"$TALVEN_BIN/talven-setup" build "$work/talven.toml" "$work" >/dev/null

names=()
for i in $(seq "$shells"); do
  names+=("b$i")
  sm_session "b$i" - "$work" "$TALVEN_BIN/talven"
done
for s in "${names[@]}"; do sm_sign_on_alice "$s" >/dev/null 2>&1; done
start=$(date +%s)
for _ in $(seq "$runs"); do
  for s in "${names[@]}"; do sm_run_backup "$s" >/dev/null 2>&1; done
  for s in "${names[@]}"; do sm_back "$s" >/dev/null 2>&1; done
done
took=$(($(date +%s) - start))

expected=$((shells * runs))
written=0
closed=0
while IFS= read -r r; do
  [ "${r:20:6}" = Backup ] || continue
  written=$((written + 1))
  if [[ ${r:68:8} =~ ^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$ ]] &&
     [ "$(sm_elapsed "${r:60:8}" "${r:68:8}")" -ge 1 ]; then
    closed=$((closed + 1))
  fi
done < <({ tr "\0" " " <"$work/TALVEN.LOG" | fold -w 76; echo; } | tail -n +3)
echo "$shells shells x $runs runs in ${took}s"
echo "records expected: $expected"
echo "records found:    $written"
echo "closed by their own shell: $closed"
[ -z "${SHARED_BENCH_SHOW:-}" ] || { tr "\0" " " <"$work/TALVEN.LOG" | fold -w 76; echo; }
