#!/usr/bin/env bash
# The setup hub between the real programs: the menu shell's [F3] opens it,
# the usage report is started from it and hands back to it, and the menu
# shell comes back with the same user signed on. Without a terminal the hub
# says so in one line.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

for program in talven ruvak talven-setup; do
  if [ ! -x "$TALVEN_BIN/$program" ]; then
    echo "SKIP: $TALVEN_BIN/$program is not built"
    exit 0
  fi
done
work=$(e2e_workdir)
sys=$work/sys
"$TALVEN_BIN/talven-setup" init "$sys" >/dev/null || { echo "FAIL: init" >&2; exit 1; }

# Without a terminal: one line, status 1, and no file touched.
before=$(ls -l --time-style=full-iso "$sys")
status=0
(cd "$sys" && "$TALVEN_BIN/talven-setup" </dev/null >"$work/out" 2>"$work/err") || status=$?
e2e_expect_eq "no terminal: status" "$status" 1
e2e_expect_eq "no terminal: lines" "$(wc -l <"$work/err")" 1
grep -q "needs a terminal" "$work/err" || e2e_fail "no terminal: $(cat "$work/err")"
e2e_expect_eq "no terminal: files" "$(ls -l --time-style=full-iso "$sys")" "$before"

e2e_start hub "$sys" "$TALVEN_BIN/talven"
e2e_wait "USER NAME:" || e2e_finish
e2e_text "alice"
e2e_keys Enter
e2e_wait "PASSWORD:"
e2e_text "alice"
e2e_keys Enter
e2e_wait "Main Menu"
e2e_wait "ALICE"

# [F3]: the hub, in the report program's frame.
e2e_keys F3
e2e_wait "S E T U P" || e2e_finish
e2e_wait "A) Return to the Menu Shell"
e2e_wait "System directory $sys"

# B: the usage report, which hands back to the hub with [ESC].
e2e_keys b
e2e_wait "R U V A K" || e2e_finish
e2e_wait "[ESC] - EXIT TO SETUP"
e2e_keys Escape
e2e_wait "S E T U P"
e2e_wait "C) Rebuild from TALVEN.TOML"

# C: the rebuild from the configuration init wrote.
e2e_keys c
e2e_wait "Rebuilt from TALVEN.TOML"

# A: the menu shell again, with ALICE still signed on and no login.
e2e_keys a
e2e_wait "Main Menu"
e2e_wait "ALICE"
screen=$(e2e_screen)
case $screen in
  *"USER NAME:"*) e2e_fail "the shell asked for a sign-on again" ;;
esac
case $screen in
  *"Files"*) ;;
  *) e2e_fail "ALICE's menu (Files) is not shown" ;;
esac

# The stay in setup is a finished "Setup" record of ALICE in the log.
e2e_keys F2
e2e_wait "[exited 0]" 10
csv=$("$TALVEN_BIN/talven-setup" log "$sys" --csv)
echo "$csv" | grep -q '^ALICE,Setup,[0-9-]*,[0-9:]*,[0-9:]*,[0-9.]*$' ||
  e2e_fail "no finished Setup record of ALICE in the log: $csv"
e2e_finish
