#!/usr/bin/env bash
# The menu shell in a terminal: sign on with a wrong and then the right
# password, the entries the access number allows, the bar, a sub-menu and
# back, and log-off.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shell_fixture.sh"

work=$(e2e_workdir)
shell_install "$work"

# Without a terminal: one line on standard error, status 1, no file touched.
listing() { (cd "$1" && find . -printf "%p %s %T@ %C@\n" | sort); }
before=$(listing "$work")
err=$(cd "$work" && "$TALVEN_BIN/talven" </dev/null 2>&1 >/dev/null)
e2e_expect_eq "no terminal: status" "$?" 1
e2e_expect_eq "no terminal: message" "$err" "talven: needs a terminal"
e2e_expect_eq "no terminal: files untouched" "$(listing "$work")" "$before"

e2e_start shell "$work" "$TALVEN_BIN/talven"
e2e_wait "E2E TEST SYSTEM"
e2e_wait "THE E2E LOGO"
e2e_expect_eq "frame top" "$(e2e_row 1)" "╔$(printf '═%.0s' $(seq 78))╗"
e2e_expect_eq "logo row" "$(e2e_row 8)" "   THE E2E LOGO"
e2e_wait "USER NAME:"

e2e_text "ALICE"
e2e_keys Enter
e2e_wait "PASSWORD:"
e2e_text "WRONG"
e2e_wait "PASSWORD: *****"
e2e_keys Enter
e2e_wait "INVALID PASSWORD"
e2e_text "SECRET"
e2e_keys Enter
e2e_wait "Main Menu"
e2e_wait "USERNAME: ALICE"
e2e_wait "[F1] - LOGOFF   [F2] - DOS   [F3] - SETUP"

# Access 3 sees Office and Tools, not Secret Games.
screen=$(e2e_screen)
# Characters of a row, counted from 1 (the rows hold multibyte glyphs).
cells() { local row; row=$(e2e_row "$1"); echo "${row:$(($2 - 1)):$3}"; }
e2e_expect_eq "entry A" "$(cells 14 23 9)" "A) Office"
e2e_expect_eq "entry B" "$(cells 15 23 8)" "B) Tools"
case $screen in *"Secret Games"*) e2e_fail "a hidden entry is shown" ;; esac

# The bar moves: the selected entry is shown in the bar colours (cyan).
bar_row() { e2e_screen_colors | sed -n "${1}p"; }
case $(bar_row 14) in *$'\e[46m'*) ;; *) e2e_fail "bar not on Office" ;; esac
e2e_keys Down
sleep 0.3
case $(bar_row 15) in *$'\e[46m'*) ;; *) e2e_fail "bar not on Tools after Down" ;; esac
case $(bar_row 14) in *$'\e[46m'*) e2e_fail "bar still on Office" ;; esac

# Tools opens its sub-menu; [ESC] comes back with the bar on Tools.
e2e_keys Enter
e2e_wait "A) Backup"
e2e_expect_eq "caption" "$(cells 6 3 5)" "Tools"
e2e_keys Escape
e2e_wait "Main Menu"
e2e_wait "A) Office"
case $(bar_row 15) in *$'\e[46m'*) ;; *) e2e_fail "bar not back on Tools" ;; esac

# [F1] logs off: the logo and the name prompt come back.
e2e_keys F1
e2e_wait "THE E2E LOGO"
e2e_wait "USER NAME:"
e2e_expect_eq "status pane blank" "$(cells 6 38 41)" "$(printf '%41s' '')"
e2e_finish
