#!/usr/bin/env bash
# A full disk under the system directory (a small tmpfs): the usage log, the
# printer information file, the report file and talven-setup build. Each
# failure is named, and no file is left half-written.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shell_fixture.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fault_fixture.sh"

if ! fault_can_mount; then
  fault_skip "full disk: this test cannot mount a small file system"
  e2e_finish
fi

# A log whose header names record LAST, all records finished.
write_log() {
  local file=$1 last=$2 i
  {
    e2e_log_record "" "TALVEN" "01-01-00" " $last" ""
    e2e_log_record "" "" "" "" ""
    for ((i = 3; i <= last; i++)); do
      e2e_log_record "U$i" "EDIT" "01-02-00" "10:00:00" "10:31:00"
    done
  } >"$file"
}

# An installation on a 64 KB file system of its own in $FAULT_ROOT/NAME,
# left in $dir.
full_install() {
  dir=$FAULT_ROOT/$1
  fault_small_disk "$dir" 64 || return 1
  shell_install "$dir"
  fault_stub_setup "$dir"
}

# ---- the usage log: the first start with no log -------------------------
# The shell goes on without the log and says so once on the status line.
full_install fa || { fault_skip "no tmpfs"; e2e_finish; }
fault_fill "$dir"
e2e_start fa "$dir" "$TALVEN_BIN/talven"
shell_sign_on_alice
e2e_wait "LOG NOT KEPT: NO SPACE LEFT ON DEVICE"
e2e_keys Down
e2e_wait "[F1] - LOGOFF"
e2e_keys F1
e2e_wait "USER NAME:"
[ ! -e "$dir/TALVEN.LOG" ] || e2e_fail "a log was left on the full disk: $(ls -l "$dir/TALVEN.LOG")"
leftover=$(find "$dir" -name '.TALVEN*' | head -1)
[ -z "$leftover" ] || e2e_fail "temporary file left: $leftover"

# ---- the usage log: a start record that does not fit ---------------------
# 53 records end 68 bytes before a 4 KB page; record 54 needs a new page.
# The program still runs, and the menu then says the log is not kept.
full_install fb || e2e_finish
write_log "$dir/TALVEN.LOG" 53
cp "$dir/TALVEN.LOG" "$FAULT_ROOT/fb.before"
fault_fill "$dir"
e2e_start fb "$dir" "$TALVEN_BIN/talven"
shell_sign_on_alice
e2e_keys Enter
e2e_wait "Write Marker"
e2e_keys Enter
e2e_wait "LOG NOT KEPT: NO SPACE LEFT ON DEVICE"
e2e_wait "Main Menu"
[ -e "$dir/work/MARKER.TXT" ] || e2e_fail "the command did not run"
e2e_expect_eq "full disk: the log keeps its 53 whole records and nothing more" \
  "$(stat -c %s "$dir/TALVEN.LOG")" "$((53 * 76))"
e2e_expect_eq "full disk: records 2-53 unchanged" \
  "$(head -c $((53 * 76)) "$dir/TALVEN.LOG" | tail -c +77 | md5sum)" \
  "$(tail -c +77 "$FAULT_ROOT/fb.before" | md5sum)"
e2e_expect_eq "full disk: header still names record 53" \
  "$(fault_record "$dir/TALVEN.LOG" 1 | cut -c61-68)" " 53     "
# Once there is room the shell starts again and logs the run as record 54.
rm -f "$dir/.filler" "$dir/.filler2"
e2e_start fb2 "$dir" "$TALVEN_BIN/talven"
shell_sign_on_alice
e2e_keys Enter
e2e_wait "Write Marker"
e2e_keys Enter
e2e_wait "Main Menu"
e2e_wait "USERNAME: ALICE"
rec=$(fault_record "$dir/TALVEN.LOG" 54)
e2e_expect_eq "record 54 after room was made" "${rec:0:52}" "$(printf '%-20s%-32s' ALICE 'Write Marker')"
[[ ${rec:68:8} =~ ^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$ ]] || e2e_fail "record 54 not closed: '$rec'"
e2e_keys F1
e2e_wait "USER NAME:"

# ---- the report program: printer information and report file ------------
full_install fc || e2e_finish
write_log "$dir/TALVEN.LOG" 5
printf '(none),60 \r\n' >"$dir/TALVEN.PIF"
e2e_block "$FAULT_ROOT/block" "$dir" ALICE
fault_fill "$dir"
fault_ruvak fc "$dir" "$FAULT_ROOT/block"
e2e_wait "C) Printer Configuration" || e2e_finish
e2e_keys c
e2e_wait "P R I N T E R   C O N F I G U R A T I O N"
e2e_wait " 60"
e2e_keys Right Right Escape
e2e_wait "SAVE (Y/N)?"
e2e_keys y
e2e_wait "TALVEN.PIF cannot be written: No space left on device; nothing was saved"
e2e_keys Enter
e2e_wait "C) Printer Configuration"
e2e_expect_eq "full disk: printer information kept" "$(cat "$dir/TALVEN.PIF")" $'(none),60 \r'

e2e_keys a
e2e_wait "[F5] - PRINT REPORT"
e2e_keys Down Down Down Down Down Down Down Right
e2e_keys F5
e2e_wait "Output filename:"
e2e_keys Enter
e2e_wait "The report could not be written: No space left on device"
e2e_keys Enter
e2e_wait "C) Printer Configuration"
[ ! -e "$dir/REPORT.TXT" ] || e2e_fail "a half-written report was left: $(stat -c %s "$dir/REPORT.TXT") bytes"
e2e_keys Escape
e2e_wait "STUB SETUP RAN"
fault_terminal_normal "full disk, report program"
leftover=$(find "$dir" -name '.TALVEN*' | head -1)
[ -z "$leftover" ] || e2e_fail "temporary file left: $leftover"

# ---- talven-setup build on a full disk -----------------------------------
full_install fd || e2e_finish
sed 's/E2E TEST SYSTEM/CHANGED SYSTEM/' "$dir/talven.toml" >"$FAULT_ROOT/fd.toml"
fault_fill "$dir"
before=$(cd "$dir" && md5sum TALVEN.* LOGO.TXT)
out=$("$TALVEN_BIN/talven-setup" build "$FAULT_ROOT/fd.toml" "$dir" 2>&1)
status=$?
[ "$status" -ne 0 ] || e2e_fail "setup build on a full disk reported success: $out"
case $out in
  *"No space left on device"*) ;;
  *) e2e_fail "setup build on a full disk: no reason given: $out" ;;
esac
e2e_expect_eq "setup build, full disk: files" "$(cd "$dir" && md5sum TALVEN.* LOGO.TXT)" "$before"
leftover=$(find "$dir" -name '.*' ! -name '.filler*' ! -name . | head -1)
[ -z "$leftover" ] || e2e_fail "setup build left a temporary file: $leftover"

e2e_finish
