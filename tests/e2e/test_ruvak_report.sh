#!/usr/bin/env bash
# The report program in a real terminal: the banner without a hand-over,
# then, started with a block on descriptor 3, the main menu, the form and a
# screen report of two pages with its headings, rows and prompts.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

ruvak=$TALVEN_BIN/ruvak
setup=$TALVEN_BIN/talven-setup
[ -x "$ruvak" ] || { echo "FAIL: $ruvak not built" >&2; exit 1; }
[ -x "$setup" ] || { echo "FAIL: $setup not built" >&2; exit 1; }
work=$(e2e_workdir)
site=$work/site
"$setup" init "$site" >/dev/null || { echo "FAIL: setup init" >&2; exit 1; }

# A log of 25 usage records, all in the default ranges.
{
  e2e_log_record "" "TALVEN" "01-01-00" " 27" ""
  e2e_log_record "" "" "" "" ""
  for i in $(seq 0 24); do
    e2e_log_record "U$((1000 + i))" "EDIT" "01-02-00" "10:00:00" "10:31:00"
  done
} >"$site/TALVEN.LOG"

e2e_block "$work/block" "$site" ADMIN admin

# Started from the DOS prompt: the banner on the normal screen, then the end.
e2e_start banner "$site" "$ruvak"
e2e_wait "[exited 0]" || e2e_finish
e2e_expect_eq "banner line 2" "$(e2e_row 3)" "Talven RUVAK Program Version 1.0"
e2e_expect_eq "banner notice" "$(e2e_row 4)" \
  "Please start this program from the setup program SETUP.EXE."
e2e_expect_eq "banner: empty line first" "$(e2e_row 2)" ""

e2e_start report "$site" bash -c "exec \"\$0\" 3<\"\$1\"" "$ruvak" "$work/block"
e2e_wait "R U V A K" || e2e_finish
e2e_wait "C) Printer Configuration" || e2e_finish
e2e_keys a
e2e_wait "P R I N T   R E P O R T" || e2e_finish
e2e_wait "[F5] - PRINT REPORT" || e2e_finish
e2e_keys F5
e2e_wait "Page: 1" || e2e_finish
e2e_wait "Press [RETURN] to continue" || e2e_finish
e2e_expect_eq "heading row" "$(e2e_row 3)" \
  "USER NAME            APPLICATION NAME                 DATE     START STOP  TOTAL"
e2e_expect_eq "rule" "$(e2e_row 4)" \
  "$(printf '═%.0s' $(seq 20))╤$(printf '═%.0s' $(seq 32))╤$(printf '═%.0s' $(seq 8))╤═════╤═════╤═════"
row5=$(printf '%-20s│%-32s│%-8s│%s│%s│%s' U1000 EDIT 01-02-00 10:00 10:31 00:31)
e2e_expect_eq "first row" "$(e2e_row 5)" "$row5"
e2e_expect_eq "19th row" "$(e2e_row 23 | cut -c1-5)" "U1018"
e2e_expect_eq "row 24 empty" "$(e2e_row 24)" ""
case $(e2e_row 1) in
  *"System Usage Report as of "*) ;;
  *) e2e_fail "title row: $(e2e_row 1)" ;;
esac
e2e_keys Enter
e2e_wait "Page: 2" || e2e_finish
e2e_wait "End of report.  Press [RETURN] to continue" || e2e_finish
e2e_expect_eq "next page first row" "$(e2e_row 5 | cut -c1-5)" "U1019"
e2e_expect_eq "next page last row" "$(e2e_row 10 | cut -c1-5)" "U1024"
e2e_expect_eq "next page ends" "$(e2e_row 11)" ""
e2e_keys Enter
e2e_wait "R U V A K" || e2e_finish

# [ESC] hands the block on, unchanged, to ./SETUP.EXE (here a stub).
rm -f "$site/SETUP.EXE"
printf '#!/bin/sh\nprintf "STUB SETUP "; tr "\\n" "|" </proc/self/fd/3; echo\n' >"$site/SETUP.EXE"
chmod +x "$site/SETUP.EXE"
e2e_keys Escape
e2e_wait "STUB SETUP" || e2e_finish
want=$(printf 'STUB SETUP TALVEN-HANDOVER 1|0:|0:|0:|1:C|%d:%s|5:ADMIN|5:admin|1:3|1:0|' \
  "$((${#site} - 1))" "${site#/}")
case $(e2e_screen | tr -d '\n') in
  *"$want"*) ;;
  *) e2e_fail "block passed on: want $want" ;;
esac
e2e_finish
