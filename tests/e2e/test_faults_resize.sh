#!/usr/bin/env bash
# The terminal made smaller than 80x24 and large again: at a menu, at a
# prompt with text typed, in a pop-up, on the blanked screen and on a report
# page. While small the notice shows; afterwards the whole grid is back as
# it was, and what was typed is kept.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shell_fixture.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fault_fixture.sh"

# The screen with the running clock masked.
steady_screen() { e2e_screen | sed 's/TIME: [^║]*/TIME: -/'; }

# shrink_and_back WHAT: the notice while small, then the same screen.
shrink_and_back() {
  local before after
  sleep 0.2
  before=$(steady_screen)
  e2e_tmux resize-window -t e2e -x 79 -y 24
  e2e_wait "Please enlarge the window to 80x24 (now 79x24)" || return
  e2e_tmux resize-window -t e2e -x 40 -y 30
  e2e_wait "40x30)" || return
  e2e_tmux resize-window -t e2e -x 80 -y 25
  e2e_wait_gone "Please enlarge" || return
  sleep 0.3
  after=$(steady_screen)
  if [ "$before" != "$after" ]; then
    # shellcheck disable=SC2153 # WHAT is set by the caller
    e2e_fail "$WHAT: screen not the same after the resize"
    diff <(echo "$before") <(echo "$after") >&2
  fi
}

dir=$(fault_case shell)
shell_install "$dir"
e2e_start shell "$dir" "$TALVEN_BIN/talven"

# At the name prompt with text typed: the text is kept and typing goes on.
e2e_wait "USER NAME:"
e2e_text "ali"
e2e_wait "USER NAME: ALI"
WHAT="name prompt" shrink_and_back
e2e_text "ce"
e2e_keys Enter
e2e_wait "PASSWORD:"
e2e_text "SECR"
WHAT="password prompt" shrink_and_back
e2e_text "ET"
e2e_keys Enter
e2e_wait "Main Menu"

# At the main menu and a sub-menu, the bar where it was.
e2e_keys Down
WHAT="main menu" shrink_and_back
e2e_keys Up Enter
e2e_wait "Write Marker"
WHAT="sub-menu" shrink_and_back
e2e_keys Escape
e2e_wait "A) Office"

e2e_keys F1
e2e_wait "USER NAME:"

# Keys and clicks under the notice are dropped: a name typed and entered,
# a password and [RETURN] never reach the hidden sign-on.
e2e_tmux resize-window -t e2e -x 80 -y 23
e2e_wait "Please enlarge the window to 80x24 (now 80x23)"
e2e_text "alice"
e2e_keys Enter
e2e_text "SECRET"
e2e_keys Enter
e2e_mouse press 0 10 10
e2e_mouse release 0 10 10
sleep 0.5
e2e_tmux resize-window -t e2e -x 80 -y 25
e2e_wait_gone "Please enlarge"
e2e_wait "USER NAME:"
if ! e2e_row 6 | grep -q "USER NAME: █"; then
  e2e_fail "keys typed under the size notice acted: $(e2e_row 6)"
fi

# The blanked screen (an installation that blanks after three seconds; keys do not put that
# off): still
# blank after the resize; a key brings the sign-on screen back.
blank=$(fault_case blank)
shell_install "$blank"
sed -i 's/screen_blank_delay = "00:00"/screen_blank_delay = "00:03"/' "$blank/talven.toml"
"$TALVEN_BIN/talven-setup" build "$blank/talven.toml" "$blank" >/dev/null 2>&1 ||
  e2e_fail "rebuild with a blank delay"
e2e_start blank "$blank" "$TALVEN_BIN/talven"
e2e_wait "E2E TEST SYSTEM"
e2e_wait_gone "E2E TEST SYSTEM" 6
WHAT="blanked screen" shrink_and_back
e2e_keys Right
e2e_wait "USER NAME:"
e2e_wait "E2E TEST SYSTEM"

# ---- the report program: the output file pop-up and a report page --------
fault_stub_setup "$dir"
{
  e2e_log_record "" "TALVEN" "01-01-00" " 27" ""
  e2e_log_record "" "" "" "" ""
  for i in $(seq 0 24); do
    e2e_log_record "U$((1000 + i))" "EDIT" "01-02-00" "10:00:00" "10:31:00"
  done
} >"$dir/TALVEN.LOG"
e2e_block "$dir.block" "$dir" ALICE
fault_ruvak ruvak "$dir" "$dir.block"
e2e_wait "C) Printer Configuration"
WHAT="report main menu" shrink_and_back
e2e_keys a
e2e_wait "[F5] - PRINT REPORT"
e2e_keys Down Down Down Down Down Down Down Right
e2e_keys F5
e2e_wait "Output filename: REPORT.TXT"
e2e_keys DC
e2e_text "OUT"
e2e_wait "Output filename: OUT"
WHAT="output file pop-up" shrink_and_back
e2e_text ".TXT"
e2e_keys Enter
e2e_wait "done."
[ -s "$dir/OUT.TXT" ] || e2e_fail "the name typed before the resize was not used"
e2e_keys Enter
e2e_wait "C) Printer Configuration"

e2e_keys a
e2e_wait "[F5] - PRINT REPORT"
e2e_keys Down Down Down Down Down Down Down Left
e2e_keys F5
e2e_wait "Page: 1"
e2e_wait "Press [RETURN] to continue"
WHAT="report page" shrink_and_back
e2e_keys Enter
e2e_wait "Page: 2"
e2e_wait "End of report."
e2e_keys Enter
e2e_wait "C) Printer Configuration"
e2e_keys Escape
e2e_wait "STUB SETUP RAN"
fault_terminal_normal "report program after resizes"

e2e_finish
