#!/usr/bin/env bash
# The harness leaves nothing behind: a test that fails after starting tmux
# servers (through e2e_start and by setting its own socket name) and making
# its scratch directory in a command substitution ends with every server
# gone, its socket removed and every directory removed; so does a test
# stopped by SIGTERM while it waits for a background job, which goes too.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
lib=$(dirname "${BASH_SOURCE[0]}")/lib.sh
out=$(e2e_workdir)

# The child prints its pid and scratch directory, then fails or waits.
child='source "$1"
work=$(e2e_workdir)
echo "$$ $work"
e2e_start one "$work" sleep 1000
E2E_SOCKET="talven-e2e-$$-own"
e2e_tmux new-session -d -s e2e "exec sleep 1000"
if [ "$2" = wait ]; then sleep 1000 & echo "$!" >"$3.job"; echo ready >"$3"; wait; fi
exit 1'

sockets=${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)
check_clean() {
  local what=$1 pid=$2 work=$3 s
  [ -n "$pid" ] || { e2e_fail "$what: the child printed nothing"; return; }
  for s in "$sockets"/talven-e2e-"$pid"-*; do
    [ -e "$s" ] || continue
    if tmux -S "$s" list-sessions >/dev/null 2>&1; then
      e2e_fail "$what: tmux server $s still runs"
      tmux -S "$s" kill-server >/dev/null 2>&1
    else
      e2e_fail "$what: socket $s left behind"
    fi
    rm -f "$s"
  done
  [ ! -e "$work" ] || e2e_fail "$what: $work left behind"
}

read -r pid work < <(bash -c "$child" _ "$lib" fail 2>/dev/null)
sleep 0.2
check_clean "failed test" "$pid" "$work"

bash -c "$child" _ "$lib" wait "$out/ready" >"$out/child" 2>/dev/null &
child_pid=$!
for _ in $(seq 100); do [ -s "$out/ready" ] && break; sleep 0.05; done
kill -TERM "$child_pid"
wait "$child_pid" 2>/dev/null
read -r pid work <"$out/child"
check_clean "stopped test" "$pid" "$work"
job=$(cat "$out/ready.job" 2>/dev/null)
if [ -n "$job" ] && kill -0 "$job" 2>/dev/null; then
  e2e_fail "stopped test: its background job $job still runs"
  kill "$job"
fi
e2e_finish
