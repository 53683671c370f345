#!/usr/bin/env bash
# Files that are missing, short, unreadable or damaged: the settings, menu,
# user, logo, log and printer information files; and a report output name
# that is the usage log itself. A required file that fails ends the program
# with its name and the reason, the terminal restored and no file changed;
# an optional one is made or done without as the programs describe.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shell_fixture.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fault_fixture.sh"

# An installation with a log of one finished record in $FAULT_ROOT/NAME,
# left in $dir; the block for the report program in $dir.block.
install_case() {
  dir=$(fault_case "$1")
  shell_install "$dir"
  {
    e2e_log_record "" "TALVEN" "01-01-00" " 3" ""
    e2e_log_record "" "" "" "" ""
    e2e_log_record "ALICE" "Write Marker" "01-02-00" "10:00:00" "10:31:00"
  } >"$dir/TALVEN.LOG"
  fault_stub_setup "$dir"
  e2e_block "$dir.block" "$dir" ALICE
}

# ends_with_message WHAT TEXT: the program ended with status 1 and TEXT,
# the terminal in its normal state.
ends_with_message() {
  e2e_wait "[exited 1]" || return
  fault_wait_joined "$2" 1
  fault_terminal_normal "$1"
}

# ---- TALVEN.SET missing or short -----------------------------------------
for kind in missing short; do
  install_case "s-$kind"
  case $kind in
    missing) rm "$dir/TALVEN.SET"; want="cannot open TALVEN.SET: No such file or directory" ;;
    short) truncate -s 228 "$dir/TALVEN.SET"; want="TALVEN.SET is too short: 228 bytes, 229 needed" ;;
  esac
  e2e_start "s-$kind" "$dir" "$TALVEN_BIN/talven"
  ends_with_message "shell, TALVEN.SET $kind" "talven: $want"
  fault_ruvak "r-$kind" "$dir" "$dir.block"
  ends_with_message "report program, TALVEN.SET $kind" "ruvak: $want"
done

# ---- TALVEN.MAN and TALVEN.SUB missing: made empty, the menu is empty -----
install_case m-missing
rm "$dir/TALVEN.MAN"
e2e_start m-missing "$dir" "$TALVEN_BIN/talven"
shell_sign_on_alice
e2e_wait "This menu is empty."
e2e_expect_eq "missing TALVEN.MAN is made empty" "$(stat -c %s "$dir/TALVEN.MAN" 2>&1)" 0
e2e_keys F1
e2e_wait "USER NAME:"

install_case u-missing
rm "$dir/TALVEN.SUB"
e2e_start u-missing "$dir" "$TALVEN_BIN/talven"
shell_sign_on_alice
e2e_wait "Office"
e2e_keys Enter
e2e_wait "This menu is empty."
e2e_expect_eq "missing TALVEN.SUB is made empty" "$(stat -c %s "$dir/TALVEN.SUB" 2>&1)" 0
e2e_keys Escape
e2e_wait "B) Tools"
e2e_keys F1
e2e_wait "USER NAME:"

# ---- LOGO.TXT missing: the sign-on screen without it --------------------
install_case l-missing
rm "$dir/LOGO.TXT"
e2e_start l-missing "$dir" "$TALVEN_BIN/talven"
shell_sign_on_alice
e2e_keys F1
e2e_wait "USER NAME:"
if e2e_screen | grep -q "THE E2E LOGO"; then e2e_fail "a logo shown without LOGO.TXT"; fi
[ ! -e "$dir/LOGO.TXT" ] || e2e_fail "LOGO.TXT was made"

# ---- TALVEN.USR missing when a name is searched ---------------------------
install_case n-missing
rm "$dir/TALVEN.USR"
e2e_start n-missing "$dir" "$TALVEN_BIN/talven"
e2e_wait "USER NAME:"
e2e_text alice
e2e_keys Enter
ends_with_message "shell, TALVEN.USR missing" "talven: cannot read the user file"
fault_wait_joined "$dir/TALVEN.USR: No such file or directory" 1
[ ! -e "$dir/TALVEN.USR" ] || e2e_fail "TALVEN.USR was made"

# ---- unreadable files -----------------------------------------------------
if ! as=$(fault_unprivileged); then
  fault_skip "unreadable files: running as root without setpriv"
else
  # Each row: the file made unreadable, how far the sign-on goes (start,
  # name, password, sub-menu), the message wanted.
  while IFS='|' read -r file what want; do
    install_case "x-${file#TALVEN.}"
    fault_give "$dir"
    size=$(stat -c %s "$dir/$file")
    sum=$(md5sum <"$dir/$file")
    chmod 000 "$dir/$file"
    # shellcheck disable=SC2086
    e2e_start "x-${file#TALVEN.}" "$dir" $as "$TALVEN_BIN/talven"
    if [ "$what" != start ]; then
      e2e_wait "USER NAME:" || continue
      e2e_text alice
      e2e_keys Enter
      if [ "$what" != name ]; then
        e2e_wait "PASSWORD:" || continue
        e2e_text SECRET
        e2e_keys Enter
      fi
      if [ "$what" = sub ]; then
        e2e_wait "Office" || continue
        e2e_keys Enter
      fi
    fi
    ends_with_message "shell, $file unreadable" "talven: $want"
    chmod 600 "$dir/$file"
    e2e_expect_eq "$file unreadable: size kept" "$(stat -c %s "$dir/$file")" "$size"
    e2e_expect_eq "$file unreadable: bytes kept" "$(md5sum <"$dir/$file")" "$sum"
  done <<'EOF'
TALVEN.USR|name|cannot read the user file
TALVEN.MAN|password|cannot read the menu file
TALVEN.SUB|sub|cannot read the menu file
EOF

  # The shell with an unreadable log goes on without it and says so once.
  install_case x-LOG
  fault_give "$dir"
  sum=$(md5sum <"$dir/TALVEN.LOG")
  chmod 000 "$dir/TALVEN.LOG"
  # shellcheck disable=SC2086
  e2e_start x-LOG "$dir" $as "$TALVEN_BIN/talven"
  shell_sign_on_alice
  e2e_wait "LOG NOT KEPT: PERMISSION DENIED"
  e2e_keys Enter
  e2e_wait "Write Marker"
  e2e_keys Enter
  e2e_wait "[F1] - LOGOFF"
  e2e_wait "Main Menu"
  chmod 600 "$dir/TALVEN.LOG"
  e2e_expect_eq "TALVEN.LOG unreadable: bytes kept" "$(md5sum <"$dir/TALVEN.LOG")" "$sum"

  # The report program with an unreadable log says so; it does not report
  # an empty log.
  install_case r-log
  fault_give "$dir"
  chmod 000 "$dir/TALVEN.LOG"
  # shellcheck disable=SC2086
  fault_ruvak r-log "$dir" "$dir.block" $as
  e2e_wait "C) Printer Configuration"
  e2e_keys a
  e2e_wait "[F5] - PRINT REPORT"
  e2e_keys F5
  e2e_wait "TALVEN.LOG cannot be opened: Permission denied"
  if e2e_screen | grep -q "End of report"; then e2e_fail "an unreadable log reported as empty"; fi
  e2e_keys Enter
  e2e_wait "C) Printer Configuration"
  e2e_keys Escape
  e2e_wait "STUB SETUP RAN"
  fault_terminal_normal "report program, unreadable log"
fi

# ---- TALVEN.PIF damaged ------------------------------------------------------
install_case p-damaged
printf 'no comma here\r\n' >"$dir/TALVEN.PIF"
fault_ruvak p-damaged "$dir" "$dir.block"
e2e_wait "C) Printer Configuration"
e2e_keys c
e2e_wait "TALVEN.PIF is damaged; the defaults are shown"
e2e_wait " 66"
e2e_keys Escape
e2e_wait "SAVE (Y/N)?"
e2e_keys n
e2e_wait "C) Printer Configuration"
e2e_expect_eq "damaged TALVEN.PIF kept when not saved" "$(cat "$dir/TALVEN.PIF")" $'no comma here\r'
e2e_keys c
e2e_wait "TALVEN.PIF is damaged; the defaults are shown"
e2e_keys Escape
e2e_wait "SAVE (Y/N)?"
e2e_keys y
e2e_wait "C) Printer Configuration"
case $(cat "$dir/TALVEN.PIF") in
  *,*66*) ;;
  *) e2e_fail "TALVEN.PIF after saving: $(cat "$dir/TALVEN.PIF")" ;;
esac
e2e_keys c
e2e_wait " 66"
if e2e_screen | grep -q "damaged"; then e2e_fail "TALVEN.PIF still damaged after saving"; fi
e2e_keys Escape
e2e_wait "SAVE (Y/N)?"
e2e_keys n
e2e_wait "C) Printer Configuration"
e2e_keys Escape
e2e_wait "STUB SETUP RAN"

# ---- a report output name that is the usage log ---------------------------
# The report reads the log, so a report file of that name would replace it:
# every spelling is refused and the log stays as it was; another name works.
# (The prompt turns letters to capitals; the names still differ from the
# log's in form, and the directory names differ in case.)
install_case o-log
sum=$(md5sum <"$dir/TALVEN.LOG")
fault_ruvak o-log "$dir" "$dir.block"
e2e_wait "C) Printer Configuration" || e2e_finish
# The form keeps the output choice of the last report: DISK is chosen once.
to_disk=Right
for name in talven.log "$dir/Talven.Log" '.\TALVEN.LOG' GOOD.TXT; do
  e2e_keys a
  e2e_wait "[F5] - PRINT REPORT" || break
  e2e_keys Down Down Down Down Down Down Down $to_disk
  to_disk=
  e2e_keys F5
  e2e_wait "Output filename:" || break
  e2e_keys DC  # clears the field
  e2e_text "$name"
  e2e_keys Enter
  if [ "$name" = GOOD.TXT ]; then
    e2e_wait "done." || break
  else
    e2e_wait "would replace the usage log TALVEN.LOG" || break
  fi
  e2e_keys Enter
  e2e_wait "C) Printer Configuration" || break
  e2e_expect_eq "log after the output name $name" "$(md5sum <"$dir/TALVEN.LOG")" "$sum"
done
grep -q "Write Marker" "$dir/GOOD.TXT" 2>/dev/null || e2e_fail "GOOD.TXT holds no report"
# With no log yet, the log's name would become the log: refused as well.
rm "$dir/TALVEN.LOG"
e2e_keys a
e2e_wait "[F5] - PRINT REPORT"
e2e_keys F5
e2e_wait "Output filename:"
e2e_keys DC
e2e_text "talven.log"
e2e_keys Enter
e2e_wait "would replace the usage log TALVEN.LOG"
e2e_keys Enter
e2e_wait "C) Printer Configuration"
e2e_expect_eq "no log made from a report" "$(find "$dir" -maxdepth 1 -iname talven.log | grep -c .)" 0
e2e_keys Escape
e2e_wait "STUB SETUP RAN"

e2e_finish
