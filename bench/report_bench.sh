#!/usr/bin/env bash
# Prints how long ruvak takes to report the largest log the format allows
# (header naming record 32,767, every record in the ranges) to a file, beside
# a GNU sort + awk pipeline that makes the same listing. Figures only; this
# is not a test.  Usage: bench/report_bench.sh [BUILD_DIR]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-bench}
generator=()
command -v ninja >/dev/null && [ ! -f "$build/CMakeCache.txt" ] && generator=(-G Ninja)
cmake -S "$src" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target report_bench ruvak >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/ruvak-bench.XXXXXX")
socket=ruvak-bench-$$
cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/bench/report_bench" init "$work"
log=$work/TALVEN.LOG
echo "log: $(($(stat -c %s "$log") / 76)) records of 76 bytes ($(stat -c %s "$log") bytes)"

# 1. The report run itself, in process (scripted terminal), best of three.
for _ in 1 2 3; do (cd "$work" && "$build/bench/report_bench" run OUT.TXT); done
echo "rows written: $(($(wc -l <"$work/OUT.TXT") - 6))"

# 2. The same listing from sort and awk: records from 3 on, sorted by user
#    name, application and date, repeats blanked, whole-minute times.
pipeline() {
  tail -c +153 "$log" | fold -b -w 76 | LC_ALL=C awk '
    { u = substr($0, 1, 20); a = substr($0, 21, 32); d = substr($0, 53, 8)
      k = substr(d, 7, 2) substr(d, 1, 2) substr(d, 4, 2)
      printf "%s\t%s\t%s\t%s\t%s\t%s\n", u, a, k, d, substr($0, 61, 8), substr($0, 69, 8) }' |
    LC_ALL=C sort -f -t "$(printf '\t')" -k1,1 -k2,2 -k3,3 |
    LC_ALL=C awk -F '\t' '
      function mins(t) { return substr(t, 1, 2) * 60 + substr(t, 4, 2) }
      BEGIN { print "USER NAME            APPLICATION NAME                 DATE     START STOP  TOTAL"
              s = ""; for (i = 0; i < 80; i++) s = s "="; print s }
      { shown_u = $1; shown_a = $2; shown_d = $4; c = 0
        if ($1 != pu) c = 1; else shown_u = sprintf("%20s", "")
        if (c || $2 != pa) c = 1; else shown_a = sprintf("%32s", "")
        if (!c && $4 == pd) shown_d = "        "
        pu = $1; pa = $2; pd = $4
        st = substr($5, 1, 5); sp = substr($6, 1, 5)
        if ($5 ~ /^ *$/ || $6 ~ /^ *$/) { tot = " N/A " }
        else { e = (mins($6) - mins($5) + 1440) % 1440; tot = sprintf("%02d:%02d", e / 60, e % 60) }
        if ($5 ~ /^ *$/) st = " --- "
        if ($6 ~ /^ *$/) sp = " --- "
        printf "%s %s %s %s %s %s\r\n", shown_u, shown_a, shown_d, st, sp, tot }' \
    >"$work/PIPE.TXT"
}
TIMEFORMAT='sort + awk pipeline: %R s'
for _ in 1 2 3; do { time pipeline; } 2>&1; done
echo "pipeline rows: $(($(wc -l <"$work/PIPE.TXT") - 2))"

# 3. The real program in a terminal (tmux), from the go-ahead in the file
#    pop-up to "done." on the screen; the screen is sampled every 10 ms.
if command -v tmux >/dev/null; then
  member() { printf '%d:%s\n' "${#1}" "$1"; }
  {
    printf 'TALVEN-HANDOVER 1\n'
    member ""; member ""; member ""; member "C"; member "${work#/}"
    member "BENCH"; member ""; member "0"; member "0"
  } >"$work/block"
  tmux -L "$socket" -f /dev/null new-session -d -s b -x 80 -y 25 \
    "cd $(printf '%q' "$work") && exec $(printf '%q' "$build/ruvak") 3<block"
  screen() { tmux -L "$socket" capture-pane -p -t b; }
  until screen | grep -qF "R U V A K"; do sleep 0.05; done
  tmux -L "$socket" send-keys -t b a
  until screen | grep -qF "PRINT REPORT"; do sleep 0.05; done
  # To user ZZZZ, dates 00-00-00 to 12-31-99, output to disk.
  tmux -L "$socket" send-keys -t b Down Down Delete ZZZZ Down Down \
    BSpace BSpace BSpace BSpace BSpace BSpace 123199 Down Down Down d F5
  until screen | grep -qF "Output filename"; do sleep 0.05; done
  start=$(date +%s%N)
  tmux -L "$socket" send-keys -t b Enter
  until screen | grep -qF "Printing...done."; do
    sleep 0.01
  done
  end=$(date +%s%N)
  echo "real program in tmux (approximate): $(((end - start) / 1000000)) ms," \
    "rows: $(($(wc -l <"$work/REPORT.TXT") - 6))"
fi
