#!/usr/bin/env bash
# The journal import against a real journald, started by the test in a
# private mount namespace (its sockets and files on tmpfs): usage record
# lines sent with logger by root, by a member of the installation's group
# and by an outsider who forges records (a day of Payroll as ADMIN, a later
# finishing line of the member's record with a formula in it). The import
# keeps what root and the member sent, names what it leaves out, and never
# lets a later line replace a finished record. The outsider's own
# installation shows under its own name, and naming the installation asked
# for leaves it out.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

skip() { echo "SKIP: $*"; exit 0; }
journald=""
for j in /lib/systemd/systemd-journald /usr/lib/systemd/systemd-journald; do
  [ -x "$j" ] && journald=$j && break
done
[ "$(id -u)" = 0 ] || skip "a private mount namespace and test accounts need root"
[ -n "$journald" ] || skip "systemd-journald is not installed"
for c in journalctl logger setpriv unshare; do
  command -v "$c" >/dev/null || skip "$c is not installed"
done
unshare -m sh -c 'mount -t tmpfs tmpfs /run' 2>/dev/null ||
  skip "mounts in a private mount namespace are not permitted here"

work=$(e2e_workdir)
chmod 755 "$work"
group=tvjig$$
member=tvjim$$
outsider=tvjio$$
cleanup() {
  userdel "$member" >/dev/null 2>&1
  userdel "$outsider" >/dev/null 2>&1
  groupdel "$group" >/dev/null 2>&1
  e2e_cleanup
}
trap cleanup EXIT
groupadd "$group" && useradd -M -N -g "$group" -s /bin/sh "$member" &&
  useradd -M -U -s /bin/sh "$outsider" ||
  { echo "FAIL: cannot create the test accounts" >&2; exit 1; }
member_uid=$(id -u "$member")
outsider_uid=$(id -u "$outsider")

# The installation: its log belongs to root and the group, as share sets it.
site=$work/site
mkdir "$site"
: >"$site/TALVEN.LOG"
chown "root:$group" "$site/TALVEN.LOG"
chmod 660 "$site/TALVEN.LOG"
own=$work/own
mkdir "$own"
: >"$own/TALVEN.LOG"
chown "$outsider" "$own/TALVEN.LOG"

rec() { # USER APP START RECORD [STOP MINUTES]
  local line="user=$1 app=$2 start=2027-01-02T$3"
  [ $# -gt 4 ] && line+=" stop=2027-01-02T$5 minutes=$6"
  printf '%s record=%s sysdir=%s tty=/dev/pts/1' "$line" "$4" "$site"
}
cat >"$work/send.sh" <<EOF
set -e
member=$member_uid outsider=$outsider_uid gid=\$(id -g $member) ogid=\$(id -g $outsider)
as() { uid=\$1 g=\$2; shift 2; setpriv --reuid=\$uid --regid=\$g --clear-groups "\$@"; }
log=/run/systemd/journal/dev-log
as \$member \$gid logger -u \$log -t talven '$(rec ALICE '"Word Proc"' 09:00:00 3)'
as \$outsider \$ogid logger -u \$log -t talven '$(rec ADMIN Payroll 09:01:00 4 17:01:00 480.00)'
as \$member \$gid logger -u \$log -t talven '$(rec ALICE '"Word Proc"' 09:00:00 3 09:42:30 42.50)'
as \$outsider \$ogid logger -u \$log -t talven '$(rec ALICE '"=HYPERLINK(\"http://x.example/\",\"pay\")"' 09:00:00 3 17:00:00 480.00)'
as \$member \$gid logger -u \$log -t talven '$(rec ALICE '"Word Proc"' 09:00:00 3 18:00:00 540.00)'
logger -u \$log -t talven '$(rec ADMIN DOS 10:00:00 5)'
as \$outsider \$ogid logger -u \$log -t talven 'talven: not a record'
as \$outsider \$ogid logger -u \$log -t talven 'user=EVE app=Own start=2027-01-02T11:00:00 record=3 sysdir=$own tty=/dev/pts/9'
EOF

# journald, its sockets and files on tmpfs that only this namespace sees.
unshare -m sh -c '
  mount -t tmpfs tmpfs /run && mkdir -p /run/systemd/journal /run/log/journal || exit 97
  [ -d /var/log/journal ] && { mount -t tmpfs tmpfs /var/log/journal || exit 97; }
  "$1" & pid=$!
  for _ in $(seq 200); do [ -S /run/systemd/journal/dev-log ] && break; sleep 0.05; done
  sh "$2/send.sh" || { kill $pid; exit 98; }
  for _ in $(seq 200); do
    journalctl -q -t talven -o json --no-pager >"$2/journal.json" 2>/dev/null
    [ "$(wc -l <"$2/journal.json")" -ge 8 ] && break
    sleep 0.05
  done
  kill $pid; wait $pid 2>/dev/null; exit 0' sh "$journald" "$work"
status=$?
[ "$status" = 97 ] && skip "tmpfs cannot be mounted in the namespace"
[ "$status" = 0 ] || { e2e_fail "journald or logger failed ($status)"; e2e_finish; }
e2e_expect_eq "entries in the journal" "$(wc -l <"$work/journal.json")" "8"
host=$(python3 -c 'import json,sys; print(json.loads(sys.stdin.readline())["_HOSTNAME"])' <"$work/journal.json")
grep -q "\"_UID\":\"$outsider_uid\"" "$work/journal.json" ||
  e2e_fail "the journal did not record the outsider's uid"

"$TALVEN_BIN/talven-setup" log --csv --journal <"$work/journal.json" \
  >"$work/site.csv" 2>"$work/err"
e2e_expect_eq "import status" "$?" "0"
e2e_expect_eq "records kept" "$(cat "$work/site.csv")" \
  "installation,user,application,date,start,stop,minutes
$host:$site,ALICE,Word Proc,2027-01-02,09:00:00,09:42:30,42.50
$host:$site,ADMIN,DOS,2027-01-02,10:00:00,,
$host:$own,EVE,Own,2027-01-02,11:00:00,,"
e2e_expect_eq "what was left out" "$(cat "$work/err")" \
  "talven-setup: left out 1 record line of $host:$site: a later finishing line of a record already finished
talven-setup: left out 2 record lines of $host:$site: sent by uid $outsider_uid ($outsider), who may not write $site/TALVEN.LOG (owner root, group $group)"

# Asked for the installation (through a link to it), the outsider's own
# is passed over.
ln -s "$site" "$work/link"
"$TALVEN_BIN/talven-setup" log --csv --journal "$work/link" <"$work/journal.json" \
  >"$work/asked.csv" 2>/dev/null
e2e_expect_eq "asked for $site" "$(cat "$work/asked.csv")" "$(head -3 "$work/site.csv")"

# The same export read by the member, whose shell has no more rights.
setpriv --reuid="$member_uid" --regid="$(id -g "$member")" --clear-groups \
  "$TALVEN_BIN/talven-setup" log --csv --journal <"$work/journal.json" \
  >"$work/member.csv" 2>/dev/null
e2e_expect_eq "read by the member" "$(cat "$work/member.csv")" "$(cat "$work/site.csv")"

# Once the log is no longer the group's, the member's lines are left out.
chgrp root "$site/TALVEN.LOG"
"$TALVEN_BIN/talven-setup" log --csv --journal <"$work/journal.json" \
  >"$work/after.csv" 2>"$work/err"
e2e_expect_eq "after chgrp" "$(cat "$work/after.csv")" \
  "installation,user,application,date,start,stop,minutes
$host:$site,ADMIN,DOS,2027-01-02,10:00:00,,
$host:$own,EVE,Own,2027-01-02,11:00:00,,"
grep -q "left out 3 record lines of $host:$site: sent by uid $member_uid ($member)" "$work/err" ||
  e2e_fail "the member's lines are not named: $(cat "$work/err")"

e2e_finish
