#!/usr/bin/env bash
# The usage records in the system log: a receiver of our own on a socket
# that stands for /dev/log in a private mount namespace, the real shell in
# tmux, as root and as a plain user (also at a full log it cannot archive);
# a system log whose queue is full never holds the shell up; and the
# received lines, read back as journalctl JSON by talven-setup, give the
# same records as the usage log.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shell_fixture.sh"

skip() { echo "SKIP: $*"; exit 0; }
[ "$(id -u)" = 0 ] || skip "a private mount namespace needs root"
command -v python3 >/dev/null || skip "python3 is not installed"
command -v setpriv >/dev/null || skip "setpriv is not installed"
unshare -m true 2>/dev/null || skip "unshare -m is not permitted here"

work=$(e2e_workdir)
chmod 755 "$work"
shell_install "$work"
site=$work
receiver_pid=""
user=tvbysl$$
group=tvbysg$$
cleanup() {
  [ -n "$receiver_pid" ] && kill "$receiver_pid" 2>/dev/null
  userdel "$user" >/dev/null 2>&1
  groupdel "$group" >/dev/null 2>&1
  e2e_cleanup
}
trap cleanup EXIT
groupadd "$group" && useradd -M -N -g "$group" -s /bin/sh "$user" ||
  { echo "FAIL: cannot create the test user" >&2; exit 1; }
uid=$(id -u "$user")

# The namespace's /dev: the devices the shell and the terminal need, and
# the receiver's socket as log.
ns=$work/dev
mkdir -p "$ns/pts"
for n in null zero full random urandom tty ptmx; do
  if [ -L "/dev/$n" ]; then ln -s "$(readlink "/dev/$n")" "$ns/$n"; else : >"$ns/$n"; fi
done
in_namespace() {
  unshare -m sh -c '
    ns=$1; shift
    for n in null zero full random urandom tty ptmx; do
      [ -L "$ns/$n" ] || mount --bind "/dev/$n" "$ns/$n" || exit 97
    done
    mount --bind /dev/pts "$ns/pts" && mount --rbind "$ns" /dev || exit 97
    exec "$@"' sh "$ns" "$@"
}

in_namespace true 2>/dev/null || skip "bind mounts in a private mount namespace are not permitted here"

start_receiver() {
  rm -f "$ns/log" "$work/received.ready"
  python3 "$TALVEN_SOURCE_DIR/tests/e2e/syslog_receiver.py" "$ns/log" "$work/received" "$@" &
  receiver_pid=$!
  for _ in $(seq 100); do [ -e "$work/received.ready" ] && return 0; sleep 0.05; done
  echo "FAIL: the receiver did not start" >&2
  exit 1
}
stop_receiver() { kill "$receiver_pid" 2>/dev/null; wait "$receiver_pid" 2>/dev/null; receiver_pid=""; }
# received_wait N: until N lines have arrived.
received_wait() {
  for _ in $(seq 100); do
    [ "$(wc -l <"$work/received" 2>/dev/null || echo 0)" -ge "$1" ] && return 0
    sleep 0.05
  done
  e2e_fail "waited for $1 system log lines; got: $(cat "$work/received" 2>/dev/null)"
}
line() { sed -n "${1}p" "$work/received"; }
# expect_line N PRI REST: line N is "<PRI>stamp talven[pid]: REST".
expect_line() {
  local got
  got=$(line "$1")
  if [[ ! "$got" =~ ^\<$2\>[A-Z][a-z][a-z]\ [\ 0-9][0-9]\ [0-9:]{8}\ talven\[[0-9]+\]:\ (.*)$ ]]; then
    e2e_fail "line $1 is not a syslog line of priority $2: $got"
    return
  fi
  local message=${BASH_REMATCH[1]}
  [[ "$message" =~ ^$3$ ]] || e2e_fail "line $1: got '$message', want /$3/"
}
moment='[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}'
tail_of="sysdir=$site tty=/dev/pts/[0-9]+"

# As root, facility user: a run of Write Marker and a stay at the prompt.
: >"$work/received"
: >"$work/received.uids"
start_receiver
e2e_start root "$site" bash -c "$(declare -f in_namespace); ns='$ns'; in_namespace \"\$@\"" _ "$TALVEN_BIN/talven"
shell_sign_on_alice
e2e_keys Enter
e2e_wait "A) Write Marker"
e2e_keys Enter
e2e_wait "USERNAME: ALICE"
e2e_keys F2
e2e_wait "[exited 0]" || e2e_finish
received_wait 3
expect_line 1 14 "user=ALICE app=\"Write Marker\" start=$moment record=3 $tail_of"
expect_line 2 14 "user=ALICE app=\"Write Marker\" start=$moment stop=$moment minutes=[0-9]+\.[0-9]{2} record=3 $tail_of"
expect_line 3 14 "user=ALICE app=DOS start=$moment record=4 $tail_of"

# As a plain user at another terminal, facility local3: root's stay at the
# prompt is not this seat's, so the user signs on, and a stay begins.
printf '\n[system_log]\nfacility = "local3"\n' >>"$site/talven.toml"
"$TALVEN_BIN/talven-setup" build "$site/talven.toml" "$site" >/dev/null || e2e_fail "rebuild"
chgrp -R "$group" "$site" && chmod -R g+w "$site"
e2e_start plain "$site" bash -c "$(declare -f in_namespace); ns='$ns'; in_namespace setpriv --reuid=$uid --regid=\$(id -g $user) --clear-groups \"\$@\"" _ "$TALVEN_BIN/talven"
shell_sign_on_alice
e2e_keys F2
e2e_wait "[exited 0]" || e2e_finish
received_wait 4
expect_line 4 158 "user=ALICE app=DOS start=$moment record=5 $tail_of"
stop_receiver

# The lines as journald would export them give the usage log's records.
python3 - "$work/received" >"$work/journal.json" <<'PY'
import json, re, sys
uids = open(sys.argv[1] + ".uids").read().split("\n")
for n, raw in enumerate(open(sys.argv[1], encoding="utf-8")):
    m = re.match(r"<(\d+)>(.{15}) (\w+)\[(\d+)\]: (.*)$", raw.rstrip("\n"))
    if m:
        print(json.dumps({"PRIORITY": str(int(m[1]) % 8), "SYSLOG_FACILITY": str(int(m[1]) // 8),
                          "SYSLOG_IDENTIFIER": m[3], "SYSLOG_PID": m[4], "_HOSTNAME": "lab1",
                          "_UID": uids[n], "MESSAGE": m[5]}))
PY
"$TALVEN_BIN/talven-setup" log --csv --journal <"$work/journal.json" | tail -n +2 |
  sed "s#^lab1:$site,##" >"$work/from_journal.csv"
"$TALVEN_BIN/talven-setup" log --csv "$site" | tail -n +2 >"$work/from_log.csv"
e2e_expect_eq "records from the journal" "$(cat "$work/from_journal.csv")" "$(cat "$work/from_log.csv")"
e2e_expect_eq "three records" "$(wc -l <"$work/from_log.csv")" "3"

# A system log whose queue is full: the lines are dropped, the shell goes on.
start_receiver stall
python3 - "$ns/log" <<'PY' || e2e_fail "the system log's queue could not be filled"
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.setblocking(False)
try:
    for _ in range(100000):
        s.sendto(b"<14>filler", sys.argv[1])
except BlockingIOError:
    pass
else:
    sys.exit("the queue never filled")
PY
e2e_start stalled "$site" bash -c "$(declare -f in_namespace); ns='$ns'; in_namespace \"\$@\"" _ "$TALVEN_BIN/talven"
shell_sign_on_alice
e2e_wait "A) Office" || e2e_finish
e2e_keys Enter
e2e_wait "A) Write Marker"
e2e_keys Enter
e2e_wait_gone "A) Write Marker"
e2e_wait "A) Office"
e2e_keys F2
e2e_wait "[exited 0]"
stop_receiver
log_records=$("$TALVEN_BIN/talven-setup" log --csv "$site" | tail -n +2 | wc -l)
e2e_expect_eq "records written while the system log was full" "$log_records" "5"

# A full log in the layout share sets up: the plain user's shell cannot
# archive it, says so on the status line, and the run reaches the system
# log alone, as record 0.
full=$(e2e_workdir)
chmod 755 "$full"
shell_install "$full"
"$TALVEN_BIN/talven-setup" share "$full" "$group" >/dev/null || e2e_fail "share"
{
  e2e_log_record "" "TALVEN" "01-01-26" " 32767" ""
  head -c $((32766 * 76)) /dev/zero
} >"$full/TALVEN.LOG"
before=$(md5sum <"$full/TALVEN.LOG")
: >"$work/received"
start_receiver
e2e_start full "$full" bash -c "$(declare -f in_namespace); ns='$ns'; in_namespace setpriv --reuid=$uid --regid=\$(id -g $user) --clear-groups \"\$@\"" _ "$TALVEN_BIN/talven"
shell_sign_on_alice
e2e_keys Enter
e2e_wait "A) Write Marker"
e2e_keys Enter
e2e_wait "LOG FULL: RUNS GO TO THE SYSTEM LOG ONLY"
e2e_keys F1
e2e_wait "USER NAME:"
received_wait 2
expect_line 1 14 "user=ALICE app=\"Write Marker\" start=$moment record=0 sysdir=$full tty=/dev/pts/[0-9]+"
expect_line 2 14 "user=ALICE app=\"Write Marker\" start=$moment stop=$moment minutes=[0-9]+\.[0-9]{2} record=0 sysdir=$full tty=/dev/pts/[0-9]+"
stop_receiver
e2e_expect_eq "the full log" "$(md5sum <"$full/TALVEN.LOG")" "$before"

e2e_finish
