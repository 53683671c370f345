#!/usr/bin/env bash
# Commands that crash or are killed, SIGTERM and SIGHUP at a menu and while
# a command runs, and a SETUP.EXE that is not executable (the shell's [F3]
# and the report program's [ESC]): the programs go on or end promptly with
# the terminal restored, and the log's records are as they should be.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shell_fixture.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fault_fixture.sh"

# An installation whose first entry ("Write Marker") runs COMMAND; $dir.
install_with() {
  dir=$(fault_case "$1")
  shell_install "$dir"
  local cmd=$2
  cmd=${cmd//\\/\\\\}
  sed -i "s|command = \"echo ran >MARKER.TXT\"|command = \"${cmd//\"/\\\"}\"|" "$dir/talven.toml"
  "$TALVEN_BIN/talven-setup" build "$dir/talven.toml" "$dir" >/dev/null 2>&1 ||
    e2e_fail "rebuild with the command $2"
  fault_stub_setup "$dir"
}

# Signs ALICE on and starts Office > Write Marker.
run_first_entry() {
  shell_sign_on_alice
  e2e_keys Enter
  e2e_wait "Write Marker" || return 1
  e2e_keys Enter
}

# closed_record WHAT N: record N of $dir's log has a stop time.
closed_record() {
  local rec
  rec=$(fault_record "$dir/TALVEN.LOG" "$2")
  [[ ${rec:68:8} =~ ^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$ ]] || e2e_fail "$1: record $2 not closed: '$rec'"
}

# The program's own pid (the child of the pane's shell).
program_pid() { fault_program_pid; }

# A descendant of pid $1 whose command line holds $2, waited for.
descendant() {
  local pid
  for _ in $(seq 100); do
    pid=$(pgrep -f -- "$2" | while read -r p; do
      q=$p
      while [ "$q" -gt 1 ]; do
        q=$(ps -o ppid= -p "$q" | tr -d ' ')
        [ -n "$q" ] || break
        if [ "$q" = "$1" ]; then echo "$p"; break; fi
      done
    done | head -1)
    [ -n "$pid" ] && { echo "$pid"; return 0; }
    sleep 0.05
  done
  return 1
}

# ---- a command that crashes ------------------------------------------------
install_with crash 'kill -SEGV $$'
e2e_start crash "$dir" "$TALVEN_BIN/talven"
run_first_entry
e2e_wait "USERNAME: ALICE"
e2e_wait "A) Office"
e2e_expect_eq "after a crashing command: full screen" "$(e2e_pane alternate_on)" 1
closed_record "crashing command" 3
e2e_keys F1
e2e_wait "USER NAME:"

# ---- a command killed from outside ------------------------------------------
install_with killed 'sleep 31.5'
e2e_start killed "$dir" "$TALVEN_BIN/talven"
shell=$(program_pid)
run_first_entry
if victim=$(descendant "$shell" "sleep 31.5"); then
  kill -KILL "$victim"
  e2e_wait "USERNAME: ALICE"
  e2e_wait "A) Office"
  closed_record "killed command" 3
  e2e_expect_eq "after a killed command: full screen" "$(e2e_pane alternate_on)" 1
else
  e2e_fail "the command never started"
fi
e2e_keys F1
e2e_wait "USER NAME:"

# ---- a command that keeps the terminal's foreground group ------------------
# It puts itself in a process group of its own, makes that the foreground
# and ends: the shell takes the terminal back and goes on.
install_with fg 'python3 steal.py'
cat >"$dir/work/steal.py" <<'PY'
import os, signal
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
os.setpgid(0, 0)
os.tcsetpgrp(0, os.getpgrp())
PY
e2e_start fg "$dir" "$TALVEN_BIN/talven"
run_first_entry
e2e_wait "USERNAME: ALICE"
e2e_wait "A) Office"
e2e_keys F1
e2e_wait "USER NAME:"
if e2e_screen | grep -qF "[exited"; then e2e_fail "the shell ended after a command kept the terminal"; fi

# ---- SIGTERM and SIGHUP at a menu and while a command runs ------------------
for sig in TERM:143 HUP:129; do
  name=${sig%%:*}
  status=${sig#*:}

  install_with "m$name" true
  e2e_start "m$name" "$dir" "$TALVEN_BIN/talven"
  shell=$(program_pid)
  shell_sign_on_alice
  before=$(md5sum <"$dir/TALVEN.LOG")
  kill -"$name" "$shell"
  e2e_wait "[exited $status]" 2
  fault_terminal_normal "SIG$name at a menu"
  e2e_expect_eq "SIG$name at a menu: log untouched" "$(md5sum <"$dir/TALVEN.LOG")" "$before"

  install_with "c$name" 'sleep 32.5'
  e2e_start "c$name" "$dir" "$TALVEN_BIN/talven"
  shell=$(program_pid)
  run_first_entry
  victim=$(descendant "$shell" "sleep 32.5") || e2e_fail "SIG$name: the command never started"
  kill -"$name" "$shell"
  # The command is told as well, and the shell ends as soon as it has.
  e2e_wait "[exited $status]" 3
  fault_terminal_normal "SIG$name while a command runs"
  if [ -n "${victim:-}" ] && kill -0 "$victim" 2>/dev/null; then
    e2e_fail "SIG$name: the command still runs"
    kill -KILL "$victim"
  fi
  # The shell that started the run's record finishes it before it ends;
  # the next start asks for a sign-on.
  rec=$(fault_record "$dir/TALVEN.LOG" 3)
  e2e_expect_eq "SIG$name: record 3" "${rec:0:32}" "$(printf '%-20s%-12s' ALICE 'Write Marker')"
  closed_record "SIG$name while a command runs" 3
  e2e_start "c$name-again" "$dir" "$TALVEN_BIN/talven"
  e2e_wait "USER NAME:"
done

# ---- SETUP.EXE not executable ---------------------------------------------
install_with noexec true
chmod -x "$dir/SETUP.EXE"
e2e_start noexec "$dir" "$TALVEN_BIN/talven"
shell_sign_on_alice
e2e_keys F3
e2e_wait "[exited 1]"
fault_wait_joined "talven: cannot start SETUP.EXE"
fault_wait_joined "Permission denied"
fault_terminal_normal "[F3] with SETUP.EXE not executable"
rec=$(fault_record "$dir/TALVEN.LOG" 3)
e2e_expect_eq "Setup record written" "${rec:0:25}" "$(printf '%-20s' ALICE)Setup"
# The failed hand-over finished that record; the next start asks for a
# sign-on.
e2e_start noexec-again "$dir" "$TALVEN_BIN/talven"
e2e_wait "USER NAME:"
closed_record "Setup record, next start" 3

e2e_block "$dir.block" "$dir" ALICE
fault_ruvak noexec-ruvak "$dir" "$dir.block"
e2e_wait "C) Printer Configuration"
e2e_keys Escape
e2e_wait "[exited 1]"
fault_wait_joined "ruvak: cannot start ./SETUP.EXE"
fault_wait_joined "Permission denied"
fault_terminal_normal "report program [ESC] with SETUP.EXE not executable"

e2e_finish
