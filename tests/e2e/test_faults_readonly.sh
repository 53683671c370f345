#!/usr/bin/env bash
# A system directory that cannot be written: the shell, the report program's
# Delete Log File, Printer Configuration and report to disk, and
# talven-setup build each say why and leave every file as it was.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shell_fixture.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fault_fixture.sh"

if [ "$(id -u)" = 0 ] && ! fault_can_mount; then
  fault_skip "read-only system directory: running as root without the right to mount"
  e2e_finish
fi

# An installation with a log of one finished record and a stub SETUP.EXE,
# made read-only; prints the directory.
read_only_install() {
  local dir
  dir=$(fault_case "$1")
  shell_install "$dir"
  {
    e2e_log_record "" "TALVEN" "01-01-00" " 3" ""
    e2e_log_record "" "" "" "" ""
    e2e_log_record "ALICE" "Write Marker" "01-02-00" "10:00:00" "10:31:00"
  } >"$dir/TALVEN.LOG"
  fault_stub_setup "$dir"
  echo "$dir"
}

sums() { (cd "$1" && find . -type f -o -type l | sort | xargs md5sum); }

# ---- the shell, with no log yet and with a log --------------------------
for with_log in no yes; do
  dir=$(read_only_install "sh-$with_log") || e2e_finish
  [ "$with_log" = yes ] || rm "$dir/TALVEN.LOG"
  before=$(sums "$dir")
  fault_read_only "$dir" || { fault_skip "no read-only mount"; e2e_finish; }
  # The shell goes on without its log and says so once.
  e2e_start "sh-$with_log" "$dir" "$TALVEN_BIN/talven"
  shell_sign_on_alice
  # The reason: a read-only mount as root, the permissions otherwise.
  case $(id -u) in
    0) e2e_wait "LOG NOT KEPT: READ-ONLY FILE SYSTEM" ;;
    *) e2e_wait "LOG NOT KEPT: PERMISSION DENIED" ;;
  esac
  e2e_keys F1
  e2e_wait "USER NAME:"
  kill -TERM "$(fault_program_pid)"
  e2e_wait "[exited 143]"
  fault_terminal_normal "shell, read-only, log $with_log"
  e2e_expect_eq "shell, read-only, log $with_log: files" "$(sums "$dir")" "$before"
done

# ---- the report program ----------------------------------------------------
dir=$(read_only_install ruvak)
before=$(sums "$dir")
e2e_block "$FAULT_ROOT/block" "$dir" ALICE
fault_read_only "$dir" || { fault_skip "no read-only mount"; e2e_finish; }
fault_ruvak ruvak "$dir" "$FAULT_ROOT/block"
e2e_wait "C) Printer Configuration" || e2e_finish

# Delete Log File: the old log is kept and the reason shown.
e2e_keys b
e2e_wait "[DEL] - DELETE LOG FILE"
e2e_keys DC
e2e_wait "failed."
e2e_wait "The old log is kept."
e2e_wait "cannot open $dir/TALVEN.LOG"
e2e_keys Enter
e2e_wait "C) Printer Configuration"

# Printer Configuration: no file yet and none can be made; saving says so.
e2e_keys c
e2e_wait "P R I N T E R   C O N F I G U R A T I O N"
e2e_wait "TALVEN.PIF cannot be written"
e2e_wait "the defaults are shown"
e2e_keys Escape
e2e_wait "SAVE (Y/N)?"
e2e_keys y
e2e_wait "nothing was saved"
e2e_wait "Press [RETURN] to continue."
e2e_keys Enter
e2e_wait "C) Printer Configuration"

# A report to disk in the read-only directory: the file cannot be created.
e2e_keys a
e2e_wait "[F5] - PRINT REPORT"
e2e_keys Down Down Down Down Down Down Down Right
e2e_keys F5
e2e_wait "Output filename:"
e2e_keys Enter
e2e_wait "Cannot create REPORT.TXT:"
e2e_wait "[RETURN] - CONTINUE"
e2e_keys Enter
e2e_wait "C) Printer Configuration"

# [ESC] hands over to SETUP.EXE, which can still run.
e2e_keys Escape
e2e_wait "STUB SETUP RAN"
e2e_wait "[exited 0]"
fault_terminal_normal "report program, read-only"
e2e_expect_eq "report program, read-only: files" "$(sums "$dir")" "$before"

# ---- talven-setup build into a read-only directory ------------------------
dir=$(read_only_install setup)
cp "$dir/talven.toml" "$FAULT_ROOT/setup.toml"
sed -i 's/E2E TEST SYSTEM/CHANGED SYSTEM/' "$FAULT_ROOT/setup.toml"
before=$(sums "$dir")
fault_read_only "$dir" || { fault_skip "no read-only mount"; e2e_finish; }
out=$("$TALVEN_BIN/talven-setup" build "$FAULT_ROOT/setup.toml" "$dir" 2>&1)
status=$?
[ "$status" -ne 0 ] || e2e_fail "setup build into a read-only directory reported success: $out"
case $out in
  *"Read-only file system"* | *"Permission denied"*) ;;
  *) e2e_fail "setup build: no reason given: $out" ;;
esac
e2e_expect_eq "setup build, read-only: files" "$(sums "$dir")" "$before"

e2e_finish
