#!/usr/bin/env bash
# talven-login as the terminal's own process, as login(1) starts it: Ctrl+C
# in a program started from the menu ends that program only; the login goes
# on (the menu back, [F2] giving the allowed shell), since the wrapper, in
# the terminal's process group with the menu shell, is not ended by the key.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shell_fixture.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shared_fixture.sh"

work=$(e2e_workdir)
shell_install "$work"
sed -i 's/^command = "true"$/command = "sleep 30"/' "$work/talven.toml"
"$TALVEN_BIN/talven-setup" build "$work/talven.toml" "$work" >/dev/null || e2e_fail "build"
printf 'directory=%s\nshell_users=%s\nshell=/bin/sh\n' "$work" "$(id -un)" >"$work/login.conf"

E2E_SOCKET="talven-e2e-$$-login"
e2e_tmux new-session -d -s e2e -x 80 -y 25 \
  "exec env TERM=$E2E_TERM LANG=C.UTF-8 LC_ALL=C.UTF-8 $(printf '%q' "$TALVEN_BIN/talven-login") --config $(printf '%q' "$work/login.conf")"
e2e_tmux set-option -g status off >/dev/null
sm_sign_on_alice e2e || e2e_finish
sm_run_backup e2e
sleep 0.5
e2e_keys C-c
e2e_wait "Main Menu" 10 || e2e_finish
e2e_keys F2
e2e_wait_gone "Main Menu" || e2e_finish
e2e_text 'echo STILL LOGGED IN'
e2e_keys Enter
e2e_wait "STILL LOGGED IN"
e2e_finish
