#!/usr/bin/env bash
# The real system services without a terminal: the hand-over on descriptor
# 3 (taken, closed in every case, chained through a memory file), commands
# that get no descriptor of the program's and start in their directory,
# and the list of print queues from an lpstat that never stops writing.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

probe=$TALVEN_BIN/tests/system_probe
[ -x "$probe" ] || { echo "FAIL: $probe not built" >&2; exit 1; }
work=$(e2e_workdir)
cd "$work" || exit 1

# ---- taking the block ------------------------------------------------------
printf 'TALVEN-HANDOVER 1\nxyz' > block.bin
e2e_expect_eq "regular file on 3" "$("$probe" take 3<block.bin)" \
  $'bytes 21: TALVEN-HANDOVER 1\nxyz\nfd3 closed'
# Read from offset 0 whatever the descriptor's position.
e2e_expect_eq "file read past its start" \
  "$( { read -r -n 5 _ <&3; "$probe" take; } 3<block.bin)" \
  $'bytes 21: TALVEN-HANDOVER 1\nxyz\nfd3 closed'
e2e_expect_eq "device on 3" "$("$probe" take 3</dev/null)" $'none\nfd3 closed'
e2e_expect_eq "directory on 3" "$("$probe" take 3<"$work")" $'none\nfd3 closed'
e2e_expect_eq "pipe on 3" "$(echo hi | "$probe" take 3<&0)" $'none\nfd3 closed'
e2e_expect_eq "3 closed" "$("$probe" take 3<&-)" $'none\nfd3 closed'

# ---- chaining --------------------------------------------------------------
printf '#!/bin/sh\necho "args $#"\nexec %q take\n' "$probe" > NEXT.SH
chmod +x NEXT.SH
block=$'TALVEN-HANDOVER 1\n4:ABCD\n'
e2e_expect_eq "chain to a script" "$("$probe" chain NEXT.SH "$block" 3<&-)" \
  $'args 0\nbytes 25: TALVEN-HANDOVER 1\n4:ABCD\n\nfd3 closed'
e2e_expect_eq "chain replaces an open 3" \
  "$("$probe" chain NEXT.SH "$block" 3<block.bin)" \
  $'args 0\nbytes 25: TALVEN-HANDOVER 1\n4:ABCD\n\nfd3 closed'
cp NEXT.SH lower.sh
e2e_expect_eq "chain finds the program in another spelling" \
  "$("$probe" chain LOWER.SH "$block" 3<&-)" \
  $'args 0\nbytes 25: TALVEN-HANDOVER 1\n4:ABCD\n\nfd3 closed'
e2e_expect_eq "chain to nothing, 3 closed" \
  "$("$probe" chain MISSING.EXE "$block" 3<&-)" \
  $'chain failed: No such file or directory\nfd3 closed'
e2e_expect_eq "chain to nothing, 3 kept" \
  "$("$probe" chain MISSING.EXE "$block" 3</dev/null)" \
  $'chain failed: No such file or directory\nfd3 /dev/null'
printf 'not a program\n' > PLAIN.TXT
e2e_expect_eq "chain to a file that is not executable" \
  "$("$probe" chain PLAIN.TXT "$block" 3<&-)" \
  $'chain failed: Permission denied\nfd3 closed'

# ---- commands --------------------------------------------------------------
mkdir -p "$work/sub dir"
# ls writes straight to the captured output: a pipe or a redirection would
# put descriptors of its own in the shell while ls looks.
got=$("$probe" run "$work/sub dir" 'pwd; ls /proc/$$/fd; :' 3<block.bin 7</dev/null)
e2e_expect_eq "command: directory and descriptors" "$got" \
  "$work/sub dir"$'\n0\n1\n2\nstarted'
got=$("$probe" run "$work/none" 'echo ran' 2>&1)
e2e_expect_eq "command in a missing directory" "$got" \
  "system_probe: cannot enter $work/none: No such file or directory"$'\nstarted'
# The program ignores the interrupt and quit signals while it waits; the
# command gets them at their defaults.
got=$("$probe" run "$work" 'kill -INT $PPID; kill -QUIT $PPID; kill -INT $$; echo survived' 2>&1)
e2e_expect_eq "interrupt ends the command only" "$got" "started"

e2e_expect_eq "equipment memory" "$("$probe" equipment | cut -d' ' -f1-2)" "memory 640"
# Serial ports are counted by the UART behind them, the same for any user.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  e2e_expect_eq "equipment the same for an unprivileged user" \
    "$(setpriv --reuid=65534 --regid=65534 --clear-groups "$probe" equipment)" \
    "$("$probe" equipment)"
fi
# ---- an lpstat that never stops writing --------------------------------------
# Its output is read up to a bound, so memory stays small and the answer is
# an error, not a list of millions of queues.
mkdir -p "$work/flood"
printf '#!/bin/sh\nexec yes "QUEUE accepting requests since now"\n' >"$work/flood/lpstat"
chmod +x "$work/flood/lpstat"
got=$(PATH="$work/flood:$PATH" bash -c 'ulimit -v 262144; exec "$1" queues' _ "$probe" 2>&1)
e2e_expect_eq "a flooding lpstat" "$got" "no queues: lpstat wrote more than a list of queues holds"
# ---- how lpstat is run ---------------------------------------------------------
# In a session of its own, with only the three standard descriptors (none of
# the program's, descriptor 3 included), and named when it cannot be run.
mkdir -p "$work/probe-lp" "$work/no-lp"
cat >"$work/probe-lp/lpstat" <<'SH'
#!/bin/sh
set -- $(cat /proc/$$/stat)
[ "$6" = $$ ] && echo "own-session x"
exec /bin/sh -c 'ls /proc/$$/fd'
SH
chmod +x "$work/probe-lp/lpstat"
got=$(PATH="$work/probe-lp:$PATH" "$probe" queues 3<block.bin 7</dev/null)
e2e_expect_eq "lpstat's session and descriptors" "$got" \
  $'4 queues\nown-session\n0\n1\n2'
e2e_expect_eq "no lpstat" "$(PATH="$work/no-lp" "$probe" queues)" \
  "no queues: lpstat is not installed (no CUPS client)"
chmod -x "$work/probe-lp/lpstat"
e2e_expect_eq "an lpstat that cannot be run" \
  "$(PATH="$work/probe-lp" "$probe" queues)" \
  "no queues: cannot run lpstat: Permission denied"
e2e_finish
