#!/usr/bin/env bash
# The terminal handed back around a command: every mode undone while the
# command runs on a cleared screen, all set again and the grid redrawn after
# it; Ctrl+C and Ctrl+Z reach the command, never the program.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

probe=$TALVEN_BIN/tests/grid_probe
[ -x "$probe" ] || { echo "FAIL: $probe not built" >&2; exit 1; }
work=$(e2e_workdir)

e2e_start command "$work" "$probe"
e2e_wait "GRID PROBE"
e2e_keys m
e2e_wait "ON 1"

# The probe's x runs: printf 'IN COMMAND\n'; read line; printf 'READ %s\n'.
e2e_keys x
e2e_wait "IN COMMAND"
e2e_expect_eq "command: first row" "$(e2e_row 1)" "IN COMMAND"
e2e_expect_eq "command: screen cleared" "$(e2e_screen | grep -c .)" 1
e2e_expect_eq "command: alternate screen" "$(e2e_pane alternate_on)" 0
e2e_expect_eq "command: cursor shown" "$(e2e_pane cursor_flag)" 1
e2e_expect_eq "command: keypad mode" "$(e2e_pane keypad_cursor_flag)" 0
e2e_expect_eq "command: mouse tracking" "$(e2e_pane mouse_any_flag)" 0
colors=$(e2e_screen_colors | sed -n 1p)
case $colors in
  *$'\e[37m'*$'\e[40m'*|*$'\e[40m'*$'\e[37m'*) ;;
  *) e2e_fail "command screen not light grey on black: $(printf '%q' "$colors")" ;;
esac
e2e_text "hello"
e2e_keys Enter
e2e_wait "GRID PROBE"
e2e_expect_eq "after: alternate screen" "$(e2e_pane alternate_on)" 1
e2e_expect_eq "after: cursor hidden" "$(e2e_pane cursor_flag)" 0
e2e_expect_eq "after: keypad mode" "$(e2e_pane keypad_cursor_flag)" 1
e2e_expect_eq "after: mouse tracking" "$(e2e_pane mouse_any_flag)" 1
e2e_expect_eq "after: frame redrawn" "$(e2e_row 25)" "╚$(printf '═%.0s' $(seq 78))╝"
e2e_wait "KEY 120 0"
# Raw mode again: Ctrl+C is a key.
e2e_keys C-c
e2e_wait "KEY 3 0"

# Ctrl+C ends the command; the program goes on.
e2e_keys x
e2e_wait "IN COMMAND"
e2e_keys C-c
e2e_wait "GRID PROBE"
e2e_keys Up
e2e_wait "KEY 0 72"

# Ctrl+Z does not leave the command stopped with the program waiting.
e2e_keys x
e2e_wait "IN COMMAND"
e2e_keys C-z
sleep 0.3
e2e_text "later"
e2e_keys Enter
e2e_wait "GRID PROBE"
e2e_keys Down
e2e_wait "KEY 0 80"

# A resize while the command runs is seen when the program comes back.
e2e_keys x
e2e_wait "IN COMMAND"
e2e_tmux resize-window -t e2e -x 70 -y 22
sleep 0.2
e2e_keys Enter
e2e_wait "(now 70x22)"
e2e_tmux resize-window -t e2e -x 80 -y 25
e2e_wait "GRID PROBE"

e2e_keys q
e2e_wait "[exited 0]"

# The terminal hangs up while a command runs: the command goes, and the
# program ends promptly after it.
E2E_SOCKET="talven-e2e-$$-hangup"
e2e_tmux new-session -d -s e2e -x 80 -y 25 \
  "cd $(printf '%q' "$work") && env TERM=$E2E_TERM $(printf '%q' "$probe"); echo \$? > $(printf '%q' "$work/hangup.status")"
e2e_wait "GRID PROBE"
pid=$(ps -o pid= --ppid "$(e2e_pane pane_pid)" | tr -d ' ')
e2e_keys x
e2e_wait "IN COMMAND"
e2e_tmux kill-pane -t e2e
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: probe still running after a hang-up during a command" >&2
  kill -KILL "$pid" 2>/dev/null
  E2E_FAILED=1
fi
e2e_finish
