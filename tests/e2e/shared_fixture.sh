# Several shells on one installation at once, for the shared-machine test
# and benchmark: tmux sessions on one socket, each a terminal of its own,
# run as the given Linux account. Source it after lib.sh.
set -u

# sm_session NAME ACCOUNT DIR COMMAND...: a new terminal running COMMAND in
# DIR as ACCOUNT ("-" for the account running the test), at 80x25.
sm_session() {
  local name=$1 account=$2 dir=$3
  shift 3
  local prefix=()
  if [ "$account" != - ]; then
    prefix=(setpriv --reuid="$account" --regid="$(id -g "$account")" --init-groups)
  fi
  local cmd
  cmd=$(printf '%q ' env TERM="$E2E_TERM" LANG=C.UTF-8 LC_ALL=C.UTF-8 "${prefix[@]}" "$@")
  [ -n "$E2E_SOCKET" ] || E2E_SOCKET="talven-e2e-$$-shared"
  e2e_tmux new-session -d -s "$name" -x 80 -y 25 \
    "cd $(printf '%q' "$dir") && $cmd; printf '[exited %d]\n' \$?; exec sleep 100000"
  e2e_tmux set-option -g status off >/dev/null
}

# The menu shell that, after [F2], waits for a line at the prompt of the same
# terminal and is then started again there.
# shellcheck disable=SC2034 # used by the tests that source this file
SM_SHELL_TWICE=(bash -c 'T=$1; "$T"; echo "[exited $?]"; read -r _; exec "$T"' _
  "$TALVEN_BIN/talven")

sm_screen() { e2e_tmux capture-pane -p -t "$1"; }
sm_keys() { local s=$1; shift; e2e_tmux send-keys -t "$s" "$@"; }
sm_text() { e2e_tmux send-keys -t "$1" -l "$2"; }

# sm_wait SESSION TEXT [SECONDS]; sm_wait_gone likewise.
sm_wait() {
  local s=$1 text=$2 limit=${3:-5} i
  for ((i = 0; i < limit * 20; i++)); do
    sm_screen "$s" 2>/dev/null | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  e2e_fail "$s: waited ${limit}s for: $text"
  sm_screen "$s" >&2 || true
  return 1
}
sm_wait_gone() {
  local s=$1 text=$2 limit=${3:-5} i
  for ((i = 0; i < limit * 20; i++)); do
    sm_screen "$s" 2>/dev/null | grep -qF -- "$text" || return 0
    sleep 0.05
  done
  e2e_fail "$s: waited ${limit}s for this to go: $text"
  sm_screen "$s" >&2 || true
  return 1
}

sm_sign_on_alice() {
  sm_wait "$1" "USER NAME:" || return 1
  sm_text "$1" alice
  sm_keys "$1" Enter
  sm_wait "$1" "PASSWORD:" || return 1
  sm_text "$1" SECRET
  sm_keys "$1" Enter
  sm_wait "$1" "Main Menu"
}

# Opens Tools and starts Backup; sm_back waits for the main menu again.
sm_run_backup() {
  sm_keys "$1" b Enter
  sm_wait "$1" "A) Backup" || return 1
  sm_keys "$1" a Enter
}
sm_back() {
  sm_wait_gone "$1" "A) Backup" 15 && sm_wait "$1" "Main Menu"
}

# Seconds between two "HH:MM:SS" times of one day (the next day after
# midnight).
sm_elapsed() {
  local a=$((10#${1:0:2} * 3600 + 10#${1:3:2} * 60 + 10#${1:6:2}))
  local b=$((10#${2:0:2} * 3600 + 10#${2:3:2} * 60 + 10#${2:6:2}))
  [ "$b" -ge "$a" ] || b=$((b + 86400))
  echo $((b - a))
}
