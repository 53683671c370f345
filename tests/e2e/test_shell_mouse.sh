#!/usr/bin/env bash
# The menu shell's mouse in a terminal: with the mouse switch 0 no mouse
# reporting is asked for; with 1 the pointer moves the bar, a left click
# opens the entry, a right click leaves a sub-menu and does nothing in the
# main menu, and the keyboard still works.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shell_fixture.sh"

work=$(e2e_workdir)
shell_install "$work"

# Characters of a row, counted from 1 (the rows hold multibyte glyphs).
cells() { local row; row=$(e2e_row "$1"); echo "${row:$(($2 - 1)):$3}"; }
bar_on() { e2e_screen_colors | sed -n "${1}p" | grep -q $'\e\\[46m'; }
# wait_bar ROW OTHER: waits until the bar (cyan) is on ROW and not on the
# entry row OTHER.
wait_bar() {
  local row=$1 other=$2 i
  for ((i = 0; i < 60; i++)); do
    if bar_on "$row" && ! bar_on "$other"; then return 0; fi
    sleep 0.05
  done
  e2e_fail "bar not on row $row"
}

# ---- mouse switch 0 ---------------------------------------------------------
e2e_start nomouse "$work" "$TALVEN_BIN/talven"
shell_sign_on_alice
sleep 0.3
e2e_expect_eq "switch 0: any-motion tracking" "$(e2e_pane mouse_any_flag)" 0
e2e_expect_eq "switch 0: button tracking" "$(e2e_pane mouse_button_flag)" 0
e2e_expect_eq "switch 0: click reporting" "$(e2e_pane mouse_standard_flag)" 0
e2e_keys F2
e2e_wait "[exited 0]"

# ---- mouse switch 1 ---------------------------------------------------------
sed -i 's/^mouse = 0$/mouse = 1/' "$work/talven.toml"
"$TALVEN_BIN/talven-setup" build "$work/talven.toml" "$work" >/dev/null ||
  e2e_fail "talven-setup build with the mouse on"

# A new terminal: ALICE's stay at the prompt is not its own, so she signs
# on.
e2e_start mouse "$work" "$TALVEN_BIN/talven"
shell_sign_on_alice
e2e_wait "A) Office"
e2e_expect_eq "switch 1: any-motion tracking" "$(e2e_pane mouse_any_flag)" 1
case $(e2e_screen) in *"MOUSE NOT INSTALLED"*) e2e_fail "no mouse found" ;; esac
e2e_expect_eq "entry A" "$(cells 14 23 9)" "A) Office"
e2e_expect_eq "entry B" "$(cells 15 23 8)" "B) Tools"
wait_bar 14 15

# Moving over the entries moves the bar; beside them it stays.
e2e_mouse move 3 30 15
wait_bar 15 14
e2e_mouse move 3 70 14
sleep 0.3
wait_bar 15 14
e2e_mouse move 3 30 14
wait_bar 14 15

# A left click opens the entry under the pointer.
e2e_mouse move 3 30 15
wait_bar 15 14
e2e_mouse press 0 30 15
sleep 0.3
case $(e2e_screen) in *"A) Backup"*) e2e_fail "opened before the release" ;; esac
e2e_mouse release 0 30 15
e2e_wait "A) Backup"
e2e_expect_eq "sub-menu caption" "$(cells 6 3 5)" "Tools"

# A right click in the sub-menu goes back to the main menu, bar on Tools.
e2e_mouse press 2 30 15
e2e_mouse release 2 30 15
e2e_wait "Main Menu"
e2e_wait "A) Office"
wait_bar 15 14

# A right click in the main menu does nothing.
e2e_mouse press 2 30 15
e2e_mouse release 2 30 15
sleep 0.5
e2e_expect_eq "main menu stays" "$(cells 6 3 9)" "Main Menu"
e2e_expect_eq "entries stay" "$(cells 14 23 9)" "A) Office"
wait_bar 15 14

# The keyboard moves the bar away from the resting pointer, and [RETURN]
# opens the entry the keyboard chose.
e2e_keys Up
wait_bar 14 15
sleep 0.3
wait_bar 14 15
e2e_keys Enter
e2e_wait "A) Write Marker"
e2e_expect_eq "sub-menu caption" "$(cells 6 3 6)" "Office"
e2e_finish
