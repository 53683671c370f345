#!/usr/bin/env bash
# talven-setup share on a directory that a group member could write: every
# file the member made or still holds open comes out as a fresh file of
# root's, SETUP.EXE as a link to the setup program, and a planted link or a
# file with a name elsewhere is left alone and named. A SETUP.EXE link that
# points nowhere is found and linked again by build and by share.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shell_fixture.sh"

e2e_member tvst
as_member() { setpriv --reuid="$member" --regid="$group" --init-groups "$@"; }
owner() { stat -c '%U:%G %a' "$1"; }

work=$(e2e_workdir)
chmod 755 "$work"
dir=$(e2e_workdir)
shell_install "$dir"
talven_setup=$(readlink -f "$TALVEN_BIN/talven-setup")
# The directory was the group's to write, and the member made use of it.
chgrp "$group" "$dir"
chmod 2775 "$dir"
chmod 666 "$dir/TALVEN.USR"
signals=$work/signals
mkdir "$signals"
chmod 777 "$signals"
as_member sh -c 'printf "echo planted\n" >"$1/START001.BAT"' _ "$dir"
as_member sh -c 'rm -f "$1/SETUP.EXE"; printf "#!/bin/sh\necho planted\n" >"$1/SETUP.EXE"; chmod 755 "$1/SETUP.EXE"' _ "$dir"
home=$(getent passwd "$member" | cut -d: -f6)
as_member sh -c 'printf "x\n" >"$2/pif"; ln -s "$2/pif" "$1/TALVEN.PIF"' _ "$dir" "$home"
as_member sh -c 'printf "system_log=off\n" >"$2/sys"; rm -f "$1/TALVEN.SYS"; ln "$2/sys" "$1/TALVEN.SYS"' _ "$dir" "$home"
# The member keeps write descriptors (and a lock) on a file it made and on
# one of root's that it could write, and writes through them once share is
# done.
holders=()
for f in START001.BAT TALVEN.USR; do
  as_member bash -c 'exec 9>>"$1"; flock 9; : >"$2.ready"; while [ ! -e "$2.go" ]; do sleep 0.05; done; echo "rewritten" >&9' \
    _ "$dir/$f" "$signals/$f" &
  holders+=($!)
done
for f in START001.BAT TALVEN.USR; do
  for i in $(seq 100); do [ -e "$signals/$f.ready" ] && break; sleep 0.05; done
done
usr_before=$(cat "$dir/TALVEN.USR")

timeout 20 "$TALVEN_BIN/talven-setup" share "$dir" "$group" >"$work/share.out" 2>"$work/share.err"
status=$?
for f in START001.BAT TALVEN.USR; do : >"$signals/$f.go"; done
wait "${holders[@]}"

e2e_expect_eq "share's status with a link and a file left alone" "$status" 1
e2e_expect_eq "directory" "$(owner "$dir")" "root:$group 755"
for f in START001.BAT TALVEN.USR; do
  grep -q rewritten "$dir/$f" && e2e_fail "$f was rewritten through a descriptor kept from before share"
done
e2e_expect_eq "START001.BAT" "$(owner "$dir/START001.BAT")" "root:$group 644"
e2e_expect_eq "START001.BAT holds" "$(cat "$dir/START001.BAT")" "echo planted"
grep -q "START001.BAT was $member's; check what it holds" "$work/share.err" ||
  e2e_fail "no warning about the member's START001.BAT: $(cat "$work/share.err")"
e2e_expect_eq "TALVEN.USR" "$(owner "$dir/TALVEN.USR")" "root:$group 640"
e2e_expect_eq "TALVEN.USR holds" "$(cat "$dir/TALVEN.USR")" "$usr_before"
e2e_expect_eq "SETUP.EXE" "$(readlink "$dir/SETUP.EXE")" "$talven_setup"
grep -qF "$dir/TALVEN.PIF is a symbolic link (to $home/pif)" "$work/share.err" ||
  e2e_fail "the planted link was not named: $(cat "$work/share.err")"
[ -L "$dir/TALVEN.PIF" ] || e2e_fail "the planted link was replaced"
e2e_expect_eq "the link's target" "$(owner "$home/pif")" "$member:$group 644"
grep -qF "$dir/TALVEN.SYS has 2 names" "$work/share.err" ||
  e2e_fail "the file with a second name was not named: $(cat "$work/share.err")"
e2e_expect_eq "the member's file with a second name" "$(owner "$home/sys")" "$member:$group 644"
# Root's [F3] now reaches the setup hub, not the member's program.
e2e_start f3 "$dir" "$TALVEN_BIN/talven"
shell_sign_on_alice
e2e_keys F3
e2e_wait "Rebuild from TALVEN.TOML"
e2e_cleanup_server

# ---- a SETUP.EXE link that points nowhere --------------------------------
moved=$(e2e_workdir)
shell_install "$moved"
ln -sfn /nonexistent/bin/talven-setup "$moved/SETUP.EXE"
"$TALVEN_BIN/talven-setup" build "$moved/talven.toml" "$moved" >/dev/null 2>"$work/build.err" ||
  e2e_fail "build failed: $(cat "$work/build.err")"
e2e_expect_eq "SETUP.EXE after build" "$(readlink "$moved/SETUP.EXE")" "$talven_setup"
grep -qF "pointed to /nonexistent/bin/talven-setup, which is missing" "$work/build.err" ||
  e2e_fail "build did not name the dangling link: $(cat "$work/build.err")"
ln -sfn /nonexistent/bin/talven-setup "$moved/SETUP.EXE"
"$TALVEN_BIN/talven-setup" share "$moved" "$group" >"$work/share2.out" 2>&1 ||
  e2e_fail "share of a clean installation failed: $(cat "$work/share2.out")"
e2e_expect_eq "SETUP.EXE after share" "$(readlink "$moved/SETUP.EXE")" "$talven_setup"
grep -qF "/nonexistent/bin/talven-setup, which is missing" "$work/share2.out" ||
  e2e_fail "share did not name the dangling link: $(cat "$work/share2.out")"
e2e_finish
