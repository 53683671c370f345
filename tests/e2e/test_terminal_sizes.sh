#!/usr/bin/env bash
# The screen on terminals of other sizes and kinds: 80x24 (the sign-on, a
# run, [F2] and back, the report form and a report page), a 100x40 window
# (the screen centred, a click mapped to it), the size notice and its way
# out, [ESC] and a digit for a function key on a VT220, and the terminal's
# cursor on the selected entry.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shell_fixture.sh"

for program in talven ruvak talven-setup; do
  [ -x "$TALVEN_BIN/$program" ] || { echo "FAIL: $TALVEN_BIN/$program not built" >&2; exit 1; }
done
work=$(e2e_workdir)
shell_install "$work" "echo GOODBYE FROM TALVEN"
top_row="╔$(printf '═%.0s' $(seq 78))╗"

# The terminal's cursor (0-based in tmux) as a 1-based "row col".
cursor_at() { echo "$(($(e2e_pane cursor_y) + 1)) $(($(e2e_pane cursor_x) + 1))"; }
# The 1-based column of TEXT in terminal row ROW.
column_of() {
  local line
  line=$(e2e_row "$1")
  line=${line%%"$2"*}
  echo $((${#line} + 1))
}
# expect_cursor_on TEXT ROW: the cursor rests on TEXT's first letter.
expect_cursor_on() {
  local want i
  for i in $(seq 20); do
    want="$2 $(column_of "$2" "$1")"
    [ "$(cursor_at)" = "$want" ] && return 0
    sleep 0.05
  done
  e2e_fail "cursor at $(cursor_at), want it on $1 at $want"
}

# ---- 80x24 -----------------------------------------------------------------
# Rows 1-24 of the grid: only the frame's bottom line is left out.
E2E_ROWS=24
e2e_start small "$work" bash -c \
  'T=$1; "$T"; echo "[exited $?]"; read -r _; exec "$T"' _ "$TALVEN_BIN/talven"
e2e_wait "USER NAME:"
sleep 0.2
e2e_expect_eq "80x24: rows" "$(e2e_screen | wc -l)" 24
e2e_expect_eq "80x24: row 1" "$(e2e_row 1)" "$top_row"
case $(e2e_row 24) in
  "║ DATE: "*"║ TIME: "*) ;;
  *) e2e_fail "80x24: row 24 is not the date row: $(e2e_row 24)" ;;
esac
case $(e2e_screen) in *"Please enlarge"*) e2e_fail "80x24: size notice shown" ;; esac
shell_sign_on_alice
e2e_wait "USERNAME: ALICE"
expect_cursor_on "Office" 14
e2e_keys Down
expect_cursor_on "Tools" 15
e2e_keys Up
expect_cursor_on "Office" 14
# A run: Office, Write Marker.
e2e_keys Enter
e2e_wait "A) Write Marker"
expect_cursor_on "Write Marker" 14
e2e_keys Enter
e2e_wait "Main Menu"
e2e_wait "USERNAME: ALICE"
e2e_expect_eq "80x24: marker written" "$(cat "$work/work/MARKER.TXT" 2>/dev/null)" "ran"
# [F2] to the prompt and back.
e2e_keys F2
e2e_wait "[exited 0]"
e2e_wait "GOODBYE FROM TALVEN"
e2e_keys Enter
e2e_wait "Main Menu"
e2e_wait "USERNAME: ALICE"
e2e_expect_eq "80x24: row 1 after F2" "$(e2e_row 1)" "$top_row"
# Below 80x24 the notice says how to leave, and Ctrl+C does.
e2e_tmux resize-window -t e2e -x 80 -y 23
e2e_wait "Please enlarge the window to 80x24 (now 80x23) or press Ctrl+C to quit"
e2e_keys C-c
e2e_wait "[exited 129]"
e2e_expect_eq "Ctrl+C: normal screen" "$(e2e_pane alternate_on)" 0

# The report form and a report page at 80x24. The page's last row holds its
# prompt: the blank row above it is the one left out.
site=$work/site
"$TALVEN_BIN/talven-setup" init "$site" >/dev/null || e2e_fail "setup init"
{
  e2e_log_record "" "TALVEN" "01-01-00" " 27" ""
  e2e_log_record "" "" "" "" ""
  e2e_log_record "U1000" "EDIT" "01-02-00" "10:00:00" "10:31:00"
} >"$site/TALVEN.LOG"
e2e_block "$work/block" "$site" ADMIN admin
e2e_start report "$site" bash -c 'exec "$0" 3<"$1"' "$TALVEN_BIN/ruvak" "$work/block"
e2e_wait "R U V A K"
e2e_keys a
e2e_wait "[F5] - PRINT REPORT"
e2e_expect_eq "form: row 1" "$(e2e_row 1)" "$top_row"
case $(e2e_row 24) in
  *"[ESC] - ABORT/EXIT    [F5] - PRINT REPORT"*) ;;
  *) e2e_fail "form: row 24: $(e2e_row 24)" ;;
esac
e2e_keys F5
e2e_wait "Press [RETURN] to continue"
case $(e2e_row 24) in
  "Page: 1"*"Press [RETURN] to continue") ;;
  *) e2e_fail "report page: row 24: $(e2e_row 24)" ;;
esac
case $(e2e_row 1) in
  *"System Usage Report as of "*) ;;
  *) e2e_fail "report page: row 1: $(e2e_row 1)" ;;
esac
e2e_expect_eq "report page: first row" "$(e2e_row 5 | cut -c1-5)" "U1000"
e2e_keys Enter
e2e_wait "R U V A K"
e2e_expect_eq "back to the menu: row 1" "$(e2e_row 1)" "$top_row"
E2E_ROWS=25

# ---- 100x40 with the mouse ---------------------------------------------------
# The grid in the middle: 7 rows above, 10 columns to the left.
sed -i 's/^mouse = 0$/mouse = 1/' "$work/talven.toml"
"$TALVEN_BIN/talven-setup" build "$work/talven.toml" "$work" >/dev/null || e2e_fail "build with the mouse"
E2E_COLS=100 E2E_ROWS=40
e2e_start big "$work" "$TALVEN_BIN/talven"
e2e_wait "USER NAME:"
sleep 0.2
e2e_expect_eq "100x40: rows above" "$(e2e_screen | sed -n 1,7p | tr -d ' \n')" ""
e2e_expect_eq "100x40: frame top" "$(e2e_row 8)" "          $top_row"
e2e_expect_eq "100x40: frame bottom" "$(e2e_row 32)" \
  "          ╚═════════════════════════╩═══════════════════╩════════════════════════════════╝"
shell_sign_on_alice
e2e_wait "B) Tools"
expect_cursor_on "Office" 21
# A click on Tools (grid row 15, column 30) opens it.
e2e_mouse move 3 40 22
e2e_mouse press 0 40 22
e2e_mouse release 0 40 22
e2e_wait "A) Backup"
case $(e2e_row 13) in
  *"║ Tools "*) ;;
  *) e2e_fail "100x40: sub-menu caption: $(e2e_row 13)" ;;
esac
E2E_COLS=80 E2E_ROWS=25

# ---- [ESC] and a digit on a VT220 (no F5 there) ---------------------------
sed -i 's/^mouse = 1$/mouse = 0/' "$work/talven.toml"
"$TALVEN_BIN/talven-setup" build "$work/talven.toml" "$work" >/dev/null || e2e_fail "build"
E2E_TERM=vt220
e2e_start vt220 "$work" "$TALVEN_BIN/talven"
shell_sign_on_alice
e2e_wait "USERNAME: ALICE"
expect_cursor_on "Office" 14
e2e_keys Down
expect_cursor_on "Tools" 15
# The selection bar shows in reverse video without colours.
if ! e2e_screen_colors | sed -n 15p | grep -qE $'\e\\[([0-9]+;)*7(;[0-9]+)*m Tools'; then
  e2e_fail "vt220: the bar is not in reverse video: $(e2e_screen_colors | sed -n 15p | od -c)"
fi
if e2e_screen_colors | sed -n 14p | grep -qE $'\e\\[([0-9]+;)*7(;[0-9]+)*m'; then
  e2e_fail "vt220: the entry left behind is still in reverse video"
fi
# [ESC] 1 together is [F1]: signed off.
e2e_hex 1b 31
e2e_wait "USER NAME:"
shell_sign_on_alice
# [ESC] alone still goes back from a sub-menu at once; [ESC] then 1 typed
# apart is [ESC], then the letter-less 1.
e2e_keys Enter
e2e_wait "A) Write Marker"
e2e_hex 1b
e2e_wait "A) Office" 1
e2e_hex 1b
sleep 0.2
e2e_text 1
sleep 0.3
case $(e2e_screen) in *"USER NAME:"*) e2e_fail "[ESC] and a later 1 signed off" ;; esac
# [ESC] 2 is [F2]: to the prompt.
e2e_hex 1b 32
e2e_wait "[exited 0]"
E2E_TERM=tmux-256color

e2e_finish
