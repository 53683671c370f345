#!/usr/bin/env bash
# Logins through talven-login by an account of the installation's group,
# in the layout share sets up: every way a session ends closes the records
# it began ([F2] and Ctrl+C ending the login, a hang-up in an allowed
# shell or in the setup hub, SIGTERM while a program runs); the
# demonstration's pager gives no shell; a full or damaged log is said on
# the status line and never ends the login.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shared_fixture.sh"

e2e_member tvse

work=$(e2e_workdir)
chmod 755 "$work"
inst=$(e2e_workdir)
"$TALVEN_BIN/talven-setup" init "$inst" >/dev/null || e2e_fail "init"
"$TALVEN_BIN/talven-setup" share "$inst" "$group" >/dev/null || e2e_fail "share"
conf=$work/login.conf
printf 'directory=%s\n' "$inst" >"$conf"
chmod 644 "$conf"
log=$inst/TALVEN.LOG

record() { tr '\0' ' ' <"$log" | fold -w 76 | sed -n "${1}p"; }
last_number() { local h; h=$(record 1); echo $((10#$(tr -d ' ' <<<"${h:60:8}"))); }
# expect_closed WHAT N [SECONDS]: record N gets a stop time.
expect_closed() {
  local i rec
  for ((i = 0; i < ${3:-5} * 20; i++)); do
    rec=$(record "$2")
    [[ ${rec:68:8} =~ ^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$ ]] && return 0
    sleep 0.05
  done
  e2e_fail "$1: record $2 has no stop time: '$rec'"
}
login() {
  e2e_tmux kill-session -t login >/dev/null 2>&1
  sm_session login "$member" / "$TALVEN_BIN/talven-login" --config "$conf"
}
sign_on() {
  sm_wait login "USER NAME:" || return 1
  sm_text login "$1"
  sm_keys login Enter
  sm_wait login "PASSWORD:" || return 1
  sm_text login "$1"
  sm_keys login Enter
  sm_wait login "Main Menu"
}
member_pid() {
  local i pid
  for i in $(seq 100); do
    pid=$(pgrep -u "$member" -x "$1" | head -1)
    [ -n "$pid" ] && { echo "$pid"; return 0; }
    sleep 0.05
  done
  return 1
}

# ---- [F2] and Ctrl+C end a login without a shell: the stay is finished ----
# The login brings a PATH whose id, tty and getent claim a shell for it;
# talven-login uses none of them.
fake=$work/fake-bin
mkdir -p "$fake"
for c in id tty getent; do
  printf '#!/bin/sh\n: >%q/used-%s\necho 0\n' "$work" "$c" >"$fake/$c"
done
chmod 755 "$fake"/*
chmod 777 "$work"
e2e_tmux kill-session -t login >/dev/null 2>&1
sm_session login "$member" / env "PATH=$fake:$PATH" "$TALVEN_BIN/talven-login" --config "$conf"
sign_on alice || e2e_finish
sm_keys login F2
sm_wait login "[exited 0]"
chmod 755 "$work"
used=$(cd "$work" && ls used-* 2>/dev/null || true)
e2e_expect_eq "commands found through the login's PATH" "$used" ""
for key in F2 C-c; do
  login
  sign_on alice || e2e_finish
  sm_keys login "$key"
  sm_wait login "[exited 0]"
  n=$(last_number)
  r=$(record "$n")
  e2e_expect_eq "$key: the login's last record" "${r:0:5}|${r:20:3}" "ALICE|DOS"
  expect_closed "$key ending the login" "$n"
done

# ---- the pager of View a File gives no shell ------------------------------
if ! command -v less >/dev/null; then
  echo "SKIP: the pager test needs less"
else
  login
  sign_on alice || e2e_finish
  sleep 0.3
  sm_keys login Home Down Enter
  sm_wait login "B) View a File"
  sleep 0.3
  sm_keys login End Enter
  sm_wait login "Please enter additional parameters"
  sm_keys login Enter
  sm_wait login "D E M O N S T R A T I O N"
  # Secure mode refuses the shell escape at once (it would otherwise prompt
  # for the command).
  sm_text login "!"
  sm_wait login "Command not available" 3
  sm_wait_gone login "!" 1
  sm_keys login q
  sm_wait login "Main Menu"
  expect_closed "View a File" "$(last_number)"
  sm_keys login F2
  sm_wait login "[exited 0]"
fi

# ---- SIGTERM while a program runs, a hang-up in the setup hub -------------
login
sign_on alice || e2e_finish
sleep 0.3
sm_keys login Enter
sm_wait login "B) Date and Time"
sleep 0.3
sm_keys login b Enter
sm_wait login "Press RETURN to return to the menu"
n=$(last_number)
kill -TERM "$(member_pid talven)"
sm_wait login "[exited 143]"
expect_closed "SIGTERM while Date and Time runs" "$n"

login
sign_on admin || e2e_finish
sm_keys login F3
sm_wait login "Rebuild from TALVEN.TOML"
n=$(last_number)
r=$(record "$n")
e2e_expect_eq "the stay in setup" "${r:0:5}|${r:20:5}" "ADMIN|Setup"
# The terminal hangs up under the hub.
e2e_tmux kill-session -t login
expect_closed "hang-up in the setup hub" "$n"

# ---- a hang-up at the prompt of an allowed shell ---------------------------
printf 'shell_users=%s\n' "$member" >>"$conf"
login
sign_on alice || e2e_finish
sm_keys login F2
sm_wait login '$'
n=$(last_number)
e2e_expect_eq "the stay at the prompt" "$(record "$n" | cut -c21-23)" "DOS"
e2e_tmux kill-session -t login
expect_closed "hang-up at the prompt" "$n"
home=$(getent passwd "$member" | cut -d: -f6)
notes=$(find "/run/user/$(id -u "$member")/talven" "$home/.local/state/talven" \
  -maxdepth 1 -name 'seat-*' -printf '%f\n' 2>/dev/null || true)
e2e_expect_eq "seat notes left after the hang-up" "$notes" ""
sed -i '/^shell_users=/d' "$conf"

# ---- a full log, and a damaged one ------------------------------------------
# The member's shell cannot archive the full log (only root may write the
# directory): the status line says so and the log is left as it was.
{
  e2e_log_record "" "TALVEN" "01-01-26" " 32767" ""
  head -c $((32766 * 76)) /dev/zero
} >"$log"
before=$(md5sum <"$log")
login
sign_on alice || e2e_finish
sleep 0.3
sm_keys login Enter
sm_wait login "B) Date and Time"
sleep 0.3
sm_keys login b Enter
sm_wait login "Press RETURN to return to the menu"
sm_keys login Enter
sm_wait login "LOG FULL: RUNS GO TO THE SYSTEM LOG ONLY"
sm_keys login Down
sm_wait login "[F1] - LOGOFF"
e2e_expect_eq "the full log" "$(md5sum <"$log")" "$before"
sm_keys login F2
sm_wait login "[exited 0]"

e2e_log_record "" "TALVEN" "01-01-26" "abc" "" >"$log"
before=$(md5sum <"$log")
login
sign_on alice || e2e_finish
sm_wait login "LOG NOT KEPT: HEADER NAMES RECORD 0"
sm_keys login F2
sm_wait login "[exited 0]"
e2e_expect_eq "the damaged log" "$(md5sum <"$log")" "$before"
e2e_finish
