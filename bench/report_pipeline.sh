#!/usr/bin/env bash
# The leanest sort + awk pipeline that makes ruvak's listing of a usage log:
# records from 3 on, sorted by user name and application without regard to
# case and then by date, repeats blanked, whole-minute times and the time
# between them.  Usage: bench/report_pipeline.sh LOG OUT
set -euo pipefail
tail -c +153 "$1" | fold -b -w 76 |
  LC_ALL=C sort -f -t "$(printf '\001')" \
    -k1.1,1.20 -k1.21,1.52 -k1.59,1.60 -k1.53,1.54 -k1.56,1.57 |
  LC_ALL=C awk '
    function mins(t) { return substr(t, 1, 2) * 60 + substr(t, 4, 2) }
    BEGIN { print "USER NAME            APPLICATION NAME                 DATE     START STOP  TOTAL"
            s = ""; for (i = 0; i < 80; i++) s = s "="; print s }
    { u = substr($0, 1, 20); a = substr($0, 21, 32); d = substr($0, 53, 8)
      t0 = substr($0, 61, 8); t1 = substr($0, 69, 8)
      shown_u = u; shown_a = a; shown_d = d; c = 0
      if (u != pu) c = 1; else shown_u = sprintf("%20s", "")
      if (c || a != pa) c = 1; else shown_a = sprintf("%32s", "")
      if (!c && d == pd) shown_d = "        "
      pu = u; pa = a; pd = d
      st = substr(t0, 1, 5); sp = substr(t1, 1, 5)
      if (t0 ~ /^ *$/ || t1 ~ /^ *$/) { tot = " N/A " }
      else { e = (mins(t1) - mins(t0) + 1440) % 1440; tot = sprintf("%02d:%02d", e / 60, e % 60) }
      if (t0 ~ /^ *$/) st = " --- "
      if (t1 ~ /^ *$/) sp = " --- "
      printf "%s %s %s %s %s %s\r\n", shown_u, shown_a, shown_d, st, sp, tot }' >"$2"
