# End-to-end helpers: run a program in tmux (80x25 unless E2E_COLS and
# E2E_ROWS say otherwise, TERM from E2E_TERM) on a socket of its own,
# send keys, read the screen back and wait for texts. Source it from a test;
# the server is killed when the test ends.
set -u

: "${TALVEN_BIN:?TALVEN_BIN must name the build directory}"
: "${TALVEN_SOURCE_DIR:=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
export LANG=C.UTF-8
export LC_ALL=C.UTF-8
E2E_TERM=${E2E_TERM:-tmux-256color}
# The window size e2e_start gives (a test may set them before it).
E2E_COLS=${E2E_COLS:-80}
E2E_ROWS=${E2E_ROWS:-25}
E2E_SOCKET=""
E2E_WORK=""
E2E_FAILED=0

if ! command -v tmux >/dev/null 2>&1; then
  echo "FAIL: tmux is not installed" >&2
  exit 1
fi

# tmux on this test's socket. Its panes run their commands with bash, not
# with the account's login shell (which may be /bin/sh, and a /bin/sh
# waiting for a program is ended by the Ctrl+C a test sends to the program).
E2E_PANE_SHELL=${BASH:-/bin/bash}
e2e_tmux() { SHELL=$E2E_PANE_SHELL tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

# Every scratch directory a test makes is listed here, so that those made in
# a command substitution (work=$(e2e_workdir)) are removed too.
E2E_LIST=$(mktemp "${TMPDIR:-/tmp}/talven-e2e-list.XXXXXX")

# Kills every tmux server this test started, whatever socket variable it set
# last, and removes their sockets (tmux leaves them): they are all named
# talven-e2e-$$-*.
e2e_kill_servers() {
  local dir s
  dir=${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)
  for s in "$dir"/talven-e2e-"$$"-*; do
    [ -S "$s" ] || continue
    tmux -S "$s" kill-server >/dev/null 2>&1
    rm -f "$s"
  done
  return 0
}

e2e_cleanup() {
  e2e_kill_servers
  # The test's own background jobs go too.
  local j
  for j in $(jobs -p); do kill "$j" 2>/dev/null; done
  local d
  if [ -n "$E2E_LIST" ] && [ -f "$E2E_LIST" ]; then
    while IFS= read -r d; do
      [ -n "$d" ] && [ -d "$d" ] && { chmod -R u+rwX "$d" 2>/dev/null; rm -rf "$d"; }
    done <"$E2E_LIST"
    rm -f "$E2E_LIST"
  fi
  if [ -n "$E2E_WORK" ] && [ -d "$E2E_WORK" ]; then rm -rf "$E2E_WORK"; fi
}
# e2e_member PREFIX: a throwaway group PREFIX$$g and an account PREFIX$$m
# in it (with a home and /bin/sh), in $group and $member, both removed when
# the test ends. Without root, useradd or setpriv the test says SKIP and ends.
e2e_member() {
  if [ "$(id -u)" != 0 ] || ! command -v useradd >/dev/null ||
     ! command -v setpriv >/dev/null; then
    echo "SKIP: needs root, useradd and setpriv to make a test account"
    exit 0
  fi
  group=$1$$g
  member=$1$$m
  trap 'e2e_cleanup; e2e_remove_member' EXIT
  groupadd "$group" || { echo "SKIP: cannot add a group"; exit 0; }
  useradd -m -g "$group" -s /bin/sh "$member" ||
    { echo "SKIP: cannot add an account"; exit 0; }
}
e2e_remove_member() {
  userdel -r -f "$member" >/dev/null 2>&1 || true
  groupdel "$group" >/dev/null 2>&1 || true
}

trap e2e_cleanup EXIT
# A test stopped by a signal (a ctest time-out, Ctrl+C) cleans up too.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# A scratch directory for the test, removed at the end.
e2e_workdir() {
  E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/talven-e2e.XXXXXX")
  echo "$E2E_WORK" >>"$E2E_LIST"
  echo "$E2E_WORK"
}

# e2e_public_bin DIR: copies the programs of the build (and the login
# wrapper, pointed at the copied menu shell) into DIR, which every account
# may enter, and makes TALVEN_BIN name it: for tests that run the programs
# as other accounts, since the build may sit where only its owner may go.
e2e_public_bin() {
  local dir=$1 p
  mkdir -p "$dir" || return 1
  for p in talven ruvak talven-setup; do
    cp "$TALVEN_BIN/$p" "$dir/$p" || return 1
  done
  sed "s#^program=$TALVEN_BIN/talven\$#program=$dir/talven#" \
    "$TALVEN_BIN/talven-login" >"$dir/talven-login" || return 1
  chmod 755 "$dir" "$dir"/*
  TALVEN_BIN=$dir
}

# e2e_log_record USER APPLICATION DATE START STOP: one 76-byte record of
# a usage log, each field padded to its width.
e2e_log_record() { printf '%-20s%-32s%-8s%-8s%-8s' "$@"; }

# e2e_block FILE SYSDIR USER [PASSWORD]: the hand-over block the setup
# program gives the report program for the installation in SYSDIR.
e2e_block() {
  member() { printf '%d:%s\n' "${#1}" "$1"; }
  {
    printf 'TALVEN-HANDOVER 1\n'
    member ""; member ""; member ""; member "C"; member "${2#/}"
    member "$3"; member "${4:-pw}"; member "3"; member "0"
  } >"$1"
}

# e2e_start NAME DIR COMMAND...: runs COMMAND in DIR in a new tmux server at
# E2E_COLS x E2E_ROWS (80x25). When the command ends the pane prints "[exited N]" and stays.
e2e_start() {
  local name=$1 dir=$2
  shift 2
  e2e_cleanup_server
  E2E_SOCKET="talven-e2e-$$-$name"
  local cmd
  cmd=$(printf '%q ' "$@")
  e2e_tmux new-session -d -s e2e -x "$E2E_COLS" -y "$E2E_ROWS" \
    "cd $(printf '%q' "$dir") && printf 'SHELL BEFORE\n'; env TERM=$E2E_TERM LANG=C.UTF-8 LC_ALL=C.UTF-8 $cmd; printf '[exited %d]\n' \$?; exec sleep 100000"
  e2e_tmux set-option -g status off >/dev/null
  e2e_tmux set-option -g window-size manual >/dev/null 2>&1 || true
  e2e_tmux resize-window -t e2e -x "$E2E_COLS" -y "$E2E_ROWS" >/dev/null 2>&1 || true
}

e2e_cleanup_server() {
  if [ -n "$E2E_SOCKET" ]; then
    tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$E2E_SOCKET"
  fi
}

# Sends tmux key names (Up, F1, C-c, Escape, BSpace...).
e2e_keys() { e2e_tmux send-keys -t e2e "$@"; }
# Sends text literally.
e2e_text() { e2e_tmux send-keys -t e2e -l "$1"; }
# Sends raw bytes given in hex (e2e_hex 1b 5b 41).
e2e_hex() { e2e_tmux send-keys -t e2e -H "$@"; }

# e2e_mouse press|release|move BUTTON COL ROW: a mouse report in the
# encoding of the terminal type (SGR for xterm, X10 for tmux and screen).
# BUTTON 0 left, 2 right, 3 none.
e2e_mouse() {
  local what=$1 b=$2 col=$3 row=$4
  [ "$what" = move ] && b=$((b + 32))
  case $E2E_TERM in
    xterm*)
      local end=M
      [ "$what" = release ] && end=m
      e2e_text "$(printf '\e[<%d;%d;%d%s' "$b" "$col" "$row" "$end")"
      ;;
    *)
      [ "$what" = release ] && b=3
      e2e_hex 1b 5b 4d "$(printf '%x' $((32 + b)))" "$(printf '%x' $((32 + col)))" \
        "$(printf '%x' $((32 + row)))"
      ;;
  esac
}

# The screen as text (glyphs), one line per row.
e2e_screen() { e2e_tmux capture-pane -p -t e2e; }
# The screen with colour and attribute escapes.
e2e_screen_colors() { e2e_tmux capture-pane -p -e -t e2e; }
# One row (1-based) of the screen.
e2e_row() { e2e_screen | sed -n "${1}p"; }
# A value of the pane (alternate_on, cursor_flag, keypad_flag, ...).
e2e_pane() { e2e_tmux display-message -p -t e2e "#{$1}"; }

# Marks the test failed with a message and the screen.
e2e_fail() {
  echo "FAIL: $*" >&2
  if [ -n "$E2E_SOCKET" ]; then
    echo "---- screen ----" >&2
    e2e_screen >&2 || true
    echo "----------------" >&2
  fi
  E2E_FAILED=1
}

# e2e_wait TEXT [SECONDS]: waits until the screen holds TEXT (fixed string);
# fails with the last screen after the timeout (default 5 s).
e2e_wait() {
  local text=$1 limit=${2:-5}
  local tries=$((limit * 20))
  local i
  for ((i = 0; i < tries; i++)); do
    if e2e_screen 2>/dev/null | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  e2e_fail "waited ${limit}s for: $text"
  return 1
}

# e2e_wait_gone TEXT [SECONDS]: waits until TEXT is no longer on the screen.
e2e_wait_gone() {
  local text=$1 limit=${2:-5}
  local tries=$((limit * 20))
  local i
  for ((i = 0; i < tries; i++)); do
    if ! e2e_screen 2>/dev/null | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  e2e_fail "waited ${limit}s for this to go: $text"
  return 1
}

# e2e_expect_eq WHAT GOT WANT
e2e_expect_eq() {
  if [ "$2" != "$3" ]; then e2e_fail "$1: got '$2', want '$3'"; fi
}

# Ends the test: status 1 if anything failed.
e2e_finish() {
  if [ "$E2E_FAILED" -ne 0 ]; then
    echo "e2e: FAILED" >&2
    exit 1
  fi
  echo "e2e: ok"
  exit 0
}
