#!/usr/bin/env bash
# Printing through CUPS: a cupsd of Debian's package started on a socket and
# configuration of its own, with a queue whose backend writes the job to a
# file. The report program offers the queue, keeps it in TALVEN.PIF, and a
# report printed there arrives as the report to a file laid out in pages,
# whether root or a plain user prints it; an unknown queue gives lp's reason.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

skip() { echo "SKIP: $*"; exit 0; }
[ "$(id -u)" = 0 ] || skip "the private cupsd is started as root"
for c in cupsd lpadmin lp lpstat setpriv; do
  command -v "$c" >/dev/null || skip "$c is not installed"
done
ruvak=$TALVEN_BIN/ruvak
setup=$TALVEN_BIN/talven-setup

work=$(e2e_workdir)
chmod 755 "$work"
site=$work/site
"$setup" init "$site" >/dev/null || { echo "FAIL: setup init" >&2; exit 1; }
{
  e2e_log_record "" "TALVEN" "01-01-00" " 42" ""
  e2e_log_record "" "" "" "" ""
  for i in $(seq 0 39); do
    e2e_log_record "U$((1000 + i % 7))" "EDIT $((i % 3))" "01-02-00" "10:00:00" "10:3$((i % 10)):00"
  done
} >"$site/TALVEN.LOG"
e2e_block "$work/block" "$site" ADMIN admin

cupsd_pid=""
user=tvbypq$$
group=tvbypg$$
cleanup() {
  [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null && wait "$cupsd_pid" 2>/dev/null
  userdel "$user" >/dev/null 2>&1
  groupdel "$group" >/dev/null 2>&1
  e2e_cleanup
}
trap cleanup EXIT
groupadd "$group" && useradd -M -N -g "$group" -s /bin/sh "$user" ||
  { echo "FAIL: cannot create the test user" >&2; exit 1; }

# The private cupsd: its own root, spool, socket and a backend that writes
# the job to the file its device names.
c=$work/cups
mkdir -p "$c"/{etc,state,cache,spool,tmp,log,out,bin/backend}
chmod 1777 "$c/tmp"
for d in filter daemon notifier cgi-bin monitor driver; do
  [ -e "/usr/lib/cups/$d" ] && ln -s "/usr/lib/cups/$d" "$c/bin/$d"
done
cat >"$c/bin/backend/tofile" <<'SH'
#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct tofile "Unknown" "Job to a file"'; exit 0; fi
out=${DEVICE_URI#tofile:}
if [ $# -ge 6 ]; then cat "$6" >"$out.part"; else cat >"$out.part"; fi
mv "$out.part" "$out"
SH
chmod 700 "$c/bin/backend/tofile"
cat >"$c/etc/cupsd.conf" <<CONF
Listen $c/cups.sock
LogLevel warn
Browsing Off
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$c/etc/cups-files.conf" <<CONF
ServerRoot $c/etc
StateDir $c/state
CacheDir $c/cache
RequestRoot $c/spool
TempDir $c/tmp
ErrorLog $c/log/error_log
AccessLog $c/log/access_log
PageLog $c/log/page_log
ServerBin $c/bin
DataDir /usr/share/cups
CONF
cupsd -f -c "$c/etc/cupsd.conf" -s "$c/etc/cups-files.conf" &
cupsd_pid=$!
export CUPS_SERVER=$c/cups.sock
for _ in $(seq 100); do lpstat -r >/dev/null 2>&1 && break; sleep 0.05; done
lpstat -r >/dev/null 2>&1 || skip "the private cupsd did not start: $(tail -3 "$c/log/error_log" 2>/dev/null)"
lpadmin -p tvbyq -E -v "tofile:$c/out/printed" 2>/dev/null ||
  { echo "FAIL: lpadmin could not add the queue" >&2; exit 1; }

# run_ruvak NAME [PREFIX...]: the report program with the hand-over block.
run_ruvak() {
  local name=$1
  shift
  e2e_start "$name" "$site" env CUPS_SERVER="$CUPS_SERVER" bash -c 'b=$1; shift; exec "$@" 3<"$b"' _ \
    "$work/block" "$@" "$ruvak"
  e2e_wait "C) Printer Configuration" || e2e_finish
}
# print_report LETTER: the report form with output S, D or P, then [F5].
print_report() {
  e2e_keys a
  e2e_wait "[F5] - PRINT REPORT" || return
  e2e_keys Up
  e2e_text "$1"
  e2e_keys F5
  if [ "$1" = d ]; then
    e2e_wait "Output filename:" || return
    e2e_keys Enter
  fi
}
# printed_wait: until the backend has written the job.
printed_wait() {
  for _ in $(seq 200); do [ -e "$c/out/printed" ] && return 0; sleep 0.05; done
  e2e_fail "no job reached the queue's file; $(tail -3 "$c/log/error_log" 2>/dev/null)"
  return 1
}
# The report time in the footers is the only thing two runs may differ in.
same_times() { sed -E 's/^[0-9]{2}:[0-9]{2}:[0-9]{2}( +- )/HH:MM:SS\1/' "$1"; }
# The report to a file laid out as one printed page of 66 lines: the
# margins of 3 lines, its lines, empty rows up to the 54 of a titled page.
as_page() {
  python3 - "$1" <<'PY'
import sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")[:-1]
body, footer = lines[:-2], lines[-1]
rows = len(body) - 4
page = [b""] * 3 + body + [b""] * (54 - rows) + [b"", footer] + [b""] * 3
sys.stdout.buffer.write(b"".join(l + b"\r\n" for l in page))
PY
}

# As root: the queue is offered after the PC ports and saved.
run_ruvak root
e2e_keys c
e2e_wait "P R I N T E R   C O N F I G U R A T I O N" || e2e_finish
e2e_wait "  tvbyq" || e2e_finish
e2e_keys End Escape
e2e_wait "SAVE (Y/N)?"
e2e_text y
e2e_wait "C) Printer Configuration" || e2e_finish
e2e_expect_eq "TALVEN.PIF" "$(od -An -c "$site/TALVEN.PIF" | tr -s ' ')" \
  "$(printf 'tvbyq, 66 \r\n' | od -An -c | tr -s ' ')"

# The report to a file, then to the queue: the same bytes.
print_report d
e2e_wait "[RETURN] - CONTINUE" || e2e_finish
e2e_keys Enter
e2e_wait "C) Printer Configuration" || e2e_finish
print_report p
e2e_wait "[RETURN] - CONTINUE" || e2e_finish
printed_wait || e2e_finish
as_page "$site/REPORT.TXT" >"$work/page"
e2e_expect_eq "printed bytes" "$(same_times "$c/out/printed" | od -An -c)" \
  "$(same_times "$work/page" | od -An -c)"
e2e_expect_eq "lines printed" "$(grep -c $'\r$' "$c/out/printed")" "66"
e2e_keys Enter
e2e_wait "C) Printer Configuration"

# As a plain user: the same job, under that user's name.
rm -f "$c/out/printed"
run_ruvak plain setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --clear-groups
print_report p
e2e_wait "[RETURN] - CONTINUE" || e2e_finish
printed_wait || e2e_finish
e2e_expect_eq "printed bytes (plain user)" "$(same_times "$c/out/printed" | od -An -c)" \
  "$(same_times "$work/page" | od -An -c)"
lpstat -W completed -o tvbyq | grep -q " $user " ||
  e2e_fail "the job is not the plain user's: $(lpstat -W completed -o tvbyq)"
e2e_keys Enter
e2e_wait "C) Printer Configuration"

# A queue that is not there: lp's reason on the failure line.
printf 'nosuchq, 66 \r\n' >"$site/TALVEN.PIF"
run_ruvak unknown
print_report p
e2e_wait "Cannot print on nosuchq: The printer or class does not exist." || e2e_finish
e2e_wait "[RETURN] - CONTINUE"

e2e_finish
