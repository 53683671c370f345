#!/usr/bin/env bash
# talven-setup log --totals in a real terminal: the table, and the chart's
# bars scaled to the terminal's own width (no COLUMNS), at 80 columns and
# after the window is made 60 wide. The log and its archive:
#   TALVEN.001  ANN Calc 01-30-27 09:00:00-09:30:00   0:30:00
#               BOB Edit 01-31-27 23:50:00-00:20:00   0:30:00
#               ANN Calc 01-31-27 10:00:00-10:45:30   0:45:30
#   TALVEN.LOG  ANN Calc 02-01-27 08:00:00-08:10:00   0:10:00
#               BOB DOS  02-01-27 09:00:00            unfinished
#               ANN Edit 02-02-27 13:00:00-14:00:15   1:00:15
#               ANN Calc 02-02-27 15:00:00            unfinished
# ANN: 4 runs, 2:25:45 (8745 s), 1 unfinished; BOB: 1 run, 0:30:00 (1800
# s), 1 unfinished.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

work=$(e2e_workdir)
log() { # FILE RECORD...: a header naming the last record, record 2 empty
  local file=$1
  shift
  {
    e2e_log_record "" TALVEN 01-01-27 " $(($# + 2))" ""
    head -c 76 /dev/zero
    for r in "$@"; do
      IFS='|' read -r u a d s t <<<"$r"
      e2e_log_record "$u" "$a" "$d" "$s" "$t"
    done
  } >"$file"
}
log "$work/TALVEN.001" "ANN|Calc|01-30-27|09:00:00|09:30:00" \
  "BOB|Edit|01-31-27|23:50:00|00:20:00" "ANN|Calc|01-31-27|10:00:00|10:45:30"
log "$work/TALVEN.LOG" "ANN|Calc|02-01-27|08:00:00|08:10:00" \
  "BOB|DOS|02-01-27|09:00:00|" "ANN|Edit|02-02-27|13:00:00|14:00:15" \
  "ANN|Calc|02-02-27|15:00:00|"

e2e_start table "$work" env -u COLUMNS "$TALVEN_BIN/talven-setup" log --totals .
e2e_wait "[exited 0]" || e2e_finish
e2e_expect_eq "table" "$(e2e_screen | sed -n '2,6p')" \
  "user   runs     time  first       last        unfinished
ANN       4  2:25:45  2027-01-30  2027-02-02           1
BOB       1  0:30:00  2027-01-31  2027-02-01           1
--------------------------------------------------------
total     5  2:55:45  2027-01-30  2027-02-02           2"

# The chart waits for a key, so that the window can be resized first.
bars() { # ROW: the number of # on that row of the screen
  e2e_row "$1" | tr -cd '#' | wc -c
}
for width in 80 60; do
  e2e_start "chart$width" "$work" sh -c 'read -r _; exec env -u COLUMNS "$@"' sh \
    "$TALVEN_BIN/talven-setup" log --totals --chart .
  e2e_tmux resize-window -t e2e -x "$width" -y 25 >/dev/null
  e2e_keys Enter
  e2e_wait "[exited 0]" || e2e_finish
  # At 80: 80 - 3 - 2 - 2 - 7 - 15 ("  +1 unfinished") = 51 for ANN, and
  # BOB's 1800 s is 1800 * 51 / 8745 = 10.497, so 10. At 60: 31 for ANN,
  # and 1800 * 31 / 8745 = 6.38, so 6.
  if [ "$width" = 80 ]; then want="51 10"; else want="31 6"; fi
  e2e_expect_eq "bars at $width columns" "$(bars 4) $(bars 5)" "$want"
  e2e_expect_eq "ANN's line fills $width columns" "$(e2e_row 4 | wc -L)" "$width"
done

# An output that cannot be written fails, for every form of the command.
if [ -w /dev/full ]; then
  for form in "--totals" "--totals --csv" "--csv"; do
    # shellcheck disable=SC2086
    "$TALVEN_BIN/talven-setup" log $form "$work" >/dev/full 2>"$work/err"
    e2e_expect_eq "log $form to a full disk" "$? $(cat "$work/err")" \
      "1 talven-setup: cannot write the output"
  done
fi

e2e_finish
