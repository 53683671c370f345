#!/usr/bin/env bash
# The menu shell runs real commands in the entry's directory and writes the
# usage log; [F2] leaves to the prompt and the next start finds the same
# user signed on; [F3] hands over to SETUP.EXE with the block on descriptor
# 3, and SETUP.EXE starts the shell again with it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shell_fixture.sh"

work=$(e2e_workdir)
shell_install "$work" "echo GOODBYE FROM TALVEN"
cells() { local row; row=$(e2e_row "$1"); echo "${row:$(($2 - 1)):$3}"; }

# After [F2] the pane's shell waits for a line and starts talven again on
# the same terminal, as a user at the prompt would.
e2e_start launch "$work" bash -c \
  'T=$1; "$T"; echo "[exited $?]"; read -r _; exec "$T"' _ "$TALVEN_BIN/talven"
shell_sign_on_alice

# Office, Write Marker: the command runs in its directory.
e2e_keys Enter
e2e_wait "A) Write Marker"
e2e_keys Enter
e2e_wait "Main Menu"
e2e_wait "USERNAME: ALICE"
e2e_expect_eq "marker written" "$(cat "$work/work/MARKER.TXT" 2>/dev/null)" "ran"
e2e_expect_eq "back without login" "$(cells 6 3 9)" "Main Menu"

# Office, Touch A File: the typed text is one word for the command, never
# shell syntax.
e2e_keys Enter
e2e_wait "A) Write Marker"
e2e_keys Down Enter
e2e_wait "Please enter additional parameters for Touch A File"
e2e_text 'm;touch $(id)'
e2e_wait 'M;TOUCH $(ID)'
e2e_keys Enter
e2e_wait "Main Menu"
sleep 0.2
# touch 'M;TOUCH' '$(ID)': two files of those names, no "M", no output of id.
[ -e "$work/work/M;TOUCH" ] || e2e_fail "the typed word was not passed as it was"
[ -e "$work/work/\$(ID)" ] || e2e_fail "the second typed word was not passed as it was"
[ -e "$work/work/M" ] && e2e_fail "typed text acted as shell syntax"

# The log: header, reserved record, two finished records.
log=$(shell_log "$work")
rec3=$(sed -n 3p <<<"$log")
rec4=$(sed -n 4p <<<"$log")
e2e_expect_eq "record 3 user" "${rec3:0:20}" "$(printf '%-20s' ALICE)"
e2e_expect_eq "record 3 application" "${rec3:20:32}" "$(printf '%-32s' 'Write Marker')"
e2e_expect_eq "record 4 application" "${rec4:20:32}" "$(printf '%-32s' 'Touch A File')"
[[ ${rec3:68:8} =~ ^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$ ]] || e2e_fail "record 3 has no stop time: '${rec3:68:8}'"
[[ ${rec4:68:8} =~ ^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$ ]] || e2e_fail "record 4 has no stop time"

# [F2]: the exit command runs, the program ends with the terminal restored
# and the DOS record open.
e2e_keys F2
e2e_wait "[exited 0]"
e2e_wait "GOODBYE FROM TALVEN"
e2e_expect_eq "normal screen after exit" "$(e2e_pane alternate_on)" 0
e2e_expect_eq "the prompt's screen was cleared" "$(e2e_row 1)" "GOODBYE FROM TALVEN"
rec5=$(shell_log "$work" | sed -n 5p)
e2e_expect_eq "DOS record" "${rec5:20:3}" "DOS"
e2e_expect_eq "DOS record open" "${rec5:68:8}" "        "

# Started again from the prompt: ALICE is signed on without a login.
e2e_keys Enter
e2e_wait "Main Menu"
e2e_wait "USERNAME: ALICE"
rec5=$(shell_log "$work" | sed -n 5p)
[[ ${rec5:68:8} =~ ^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$ ]] || e2e_fail "DOS record not closed"

# [F3]: a stub SETUP.EXE saves the block it receives and starts the shell
# again with it.
# The installation's SETUP.EXE is a link to talven-setup: replace the link,
# never write through it.
rm -f "$work/SETUP.EXE"
cat >"$work/SETUP.EXE" <<SH
#!/bin/sh
cat /proc/self/fd/3 >received.txt
exec "$TALVEN_BIN/talven"
SH
chmod +x "$work/SETUP.EXE"
e2e_keys F3
for _ in $(seq 50); do [ -s "$work/received.txt" ] && break; sleep 0.1; done
e2e_wait "Main Menu"
e2e_wait "USERNAME: ALICE"

data=$(cat "$work/received.txt"; echo x)
data=${data%x}
e2e_expect_eq "block header" "${data%%$'\n'*}" "TALVEN-HANDOVER 1"
rest=${data#*$'\n'}
members=()
for _ in 1 2 3 4 5 6 7 8 9; do
  len=${rest%%:*}
  [[ $len =~ ^[0-9]+$ ]] || { e2e_fail "bad member length '$len'"; break; }
  rest=${rest#*:}
  members+=("${rest:0:$len}")
  rest=${rest:$len}
  [ "${rest:0:1}" = $'\n' ] || e2e_fail "member not ended by a line feed"
  rest=${rest:1}
done
e2e_expect_eq "nothing after nine members" "$rest" ""
e2e_expect_eq "system drive" "${members[3]-}" "C"
e2e_expect_eq "system directory" "${members[4]-}" "${work#/}"
e2e_expect_eq "user name" "${members[5]-}" "ALICE"
e2e_expect_eq "password" "${members[6]-}" "SECRET"
e2e_expect_eq "access number" "${members[7]-}" "3"
e2e_expect_eq "pending access number" "${members[8]-}" "0"
rec6=$(shell_log "$work" | sed -n 6p)
e2e_expect_eq "Setup record" "${rec6:20:5}" "Setup"
[[ ${rec6:68:8} =~ ^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$ ]] || e2e_fail "Setup record not closed"

# A SETUP.EXE that cannot be started: the terminal restored, the reason
# said, status 1.
chmod -x "$work/SETUP.EXE"
e2e_keys F3
e2e_wait "[exited 1]"
e2e_wait "talven: cannot start SETUP.EXE"
e2e_expect_eq "normal screen after the failed hand-over" "$(e2e_pane alternate_on)" 0
e2e_finish
