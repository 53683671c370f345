# Helpers for the fault tests: a case directory each, read-only and full
# file systems made with mounts when the test may mount (else the case is
# skipped with a SKIP line), the hand-over block for the report program and
# the check that the terminal is back in its normal state. Source it after
# lib.sh and shell_fixture.sh.
set -u

FAULT_MOUNTS=()

# Ends the tmux server first (its pane may sit in a mounted directory), then
# undoes the mounts, then lib.sh's cleanup.
fault_cleanup() {
  e2e_cleanup_server
  local i
  for ((i = ${#FAULT_MOUNTS[@]} - 1; i >= 0; i--)); do
    umount "${FAULT_MOUNTS[$i]}" 2>/dev/null || umount -l "${FAULT_MOUNTS[$i]}" 2>/dev/null || true
  done
  FAULT_MOUNTS=()
  if [ -n "$E2E_WORK" ] && [ -d "$E2E_WORK" ]; then chmod -R u+rwX "$E2E_WORK" 2>/dev/null; fi
  e2e_cleanup
}
trap fault_cleanup EXIT

# Choice: a short root, since an entry's directory has room for 30
# characters and the case directories hold installations.
FAULT_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/tf.XXXXXX")
E2E_WORK=$FAULT_ROOT

# fault_case NAME: a fresh directory for one case (keep NAME short), printed.
fault_case() {
  local dir=$FAULT_ROOT/$1
  mkdir -p "$dir"
  echo "$dir"
}

fault_skip() { echo "SKIP: $*"; }

# True when this test may mount file systems (root with the right).
fault_can_mount() {
  [ "$(id -u)" = 0 ] || return 1
  local probe=$FAULT_ROOT/.mount-probe
  mkdir -p "$probe"
  if mount -t tmpfs -o size=16k tmpfs "$probe" 2>/dev/null; then
    umount "$probe"
    rmdir "$probe"
    return 0
  fi
  rmdir "$probe"
  return 1
}

# fault_read_only DIR: makes DIR read-only. Without root, the directory and
# every file in it lose their write bits (a file the owner may still write
# would take a write through an open); as root, where permissions do not
# bind, a read-only bind mount of DIR over itself. Fails (for a SKIP) when
# neither can be had.
fault_read_only() {
  local dir=$1
  if [ "$(id -u)" != 0 ]; then
    find "$dir" -type f -exec chmod a-w {} + && chmod 555 "$dir" || return 1
    ! touch "$dir/.probe" 2>/dev/null
    return
  fi
  mount --bind "$dir" "$dir" 2>/dev/null || return 1
  FAULT_MOUNTS+=("$dir")
  mount -o remount,ro,bind "$dir" 2>/dev/null || return 1
  ! touch "$dir/.probe" 2>/dev/null
}

# fault_small_disk DIR KB: mounts a tmpfs of KB kilobytes on DIR. Call it
# in the test's own shell (not in $(...)), so the mount is undone at the end.
fault_small_disk() {
  mkdir -p "$1"
  mount -t tmpfs -o "size=${2}k,mode=755" tmpfs "$1" 2>/dev/null || return 1
  FAULT_MOUNTS+=("$1")
}

# fault_fill DIR: fills the file system of DIR to its last byte.
fault_fill() {
  dd if=/dev/zero of="$1/.filler" bs=4k 2>/dev/null || true
  dd if=/dev/zero of="$1/.filler2" bs=1 2>/dev/null || true
}

# fault_ruvak NAME DIR BLOCK [PREFIX...]: the report program in DIR with
# BLOCK on descriptor 3, started through PREFIX (fault_unprivileged) if given.
fault_ruvak() {
  local name=$1 dir=$2 block=$3
  shift 3
  e2e_start "$name" "$dir" bash -c 'b=$1; shift; exec "$@" 3<"$b"' _ "$block" \
    "$@" "$TALVEN_BIN/ruvak"
}

# Permission bits bind only below root: as root the programs of the
# unreadable-file cases run as nobody. fault_unprivileged prints the prefix
# (empty when not root) and fails when that cannot be had; fault_give DIR
# makes DIR the unprivileged user's.
FAULT_NOBODY=65534
fault_unprivileged() {
  [ "$(id -u)" = 0 ] || return 0
  command -v setpriv >/dev/null || return 1
  echo "setpriv --reuid=$FAULT_NOBODY --regid=$FAULT_NOBODY --clear-groups"
}
fault_give() {
  chmod 755 "$FAULT_ROOT"
  if [ "$(id -u)" = 0 ]; then chown -R "$FAULT_NOBODY:$FAULT_NOBODY" "$1"; fi
}

# fault_stub_setup DIR: a SETUP.EXE that only says it ran (the link to
# talven-setup is removed first, never written through).
fault_stub_setup() {
  rm -f "$1/SETUP.EXE"
  printf '#!/bin/sh\necho STUB SETUP RAN\n' >"$1/SETUP.EXE"
  chmod +x "$1/SETUP.EXE"
}

# fault_terminal_normal WHAT: the pane is out of full-screen mode with the
# cursor shown, keypad and mouse reporting off.
fault_terminal_normal() {
  e2e_expect_eq "$1: alternate screen" "$(e2e_pane alternate_on)" 0
  e2e_expect_eq "$1: cursor shown" "$(e2e_pane cursor_flag)" 1
  e2e_expect_eq "$1: keypad mode" "$(e2e_pane keypad_cursor_flag)" 0
  e2e_expect_eq "$1: mouse reporting" "$(e2e_pane mouse_any_flag)$(e2e_pane mouse_standard_flag)" 00
}

# fault_record FILE N: record N (1-based) of a usage log, zero bytes as blanks.
fault_record() {
  dd if="$1" bs=76 skip=$(($2 - 1)) count=1 2>/dev/null | tr '\0' ' '
}

# fault_pid_of_program: the pid of the program running in the pane.
fault_program_pid() {
  local pid
  pid=$(ps -o pid= --ppid "$(e2e_pane pane_pid)" | tr -d ' ' | head -1)
  echo "$pid"
}

# fault_wait_joined TEXT [SECONDS]: e2e_wait for a text that may be wrapped
# over rows (the screen's rows joined without line ends).
fault_wait_joined() {
  local text=$1 limit=${2:-5} i
  for ((i = 0; i < limit * 20; i++)); do
    if e2e_screen 2>/dev/null | tr -d '\n' | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  e2e_fail "waited ${limit}s for (rows joined): $text"
  return 1
}
