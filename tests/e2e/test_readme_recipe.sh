#!/usr/bin/env bash
# The README's recipe for a shared machine, run as written: the commands of
# its block, with the paths, the group and the account swapped for the
# test's own. Then the account logs in through talven-login: the menu, the
# usage log written, [F2] ending the login; and with a shell allowed, the
# menu back after the shell with the same user signed on.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shared_fixture.sh"

if [ "$(id -u)" != 0 ] || ! command -v useradd >/dev/null || ! command -v setpriv >/dev/null; then
  echo "SKIP: needs root, useradd and setpriv to make a test account"
  exit 0
fi
# Names of this run's own, so that parallel runs do not meet.
account=tvrcp-$$
group=tvrcpg-$$
remove_account() {
  userdel -r -f "$account" >/dev/null 2>&1 || true
  groupdel "$group" >/dev/null 2>&1 || true
}
trap 'e2e_cleanup; remove_account' EXIT
remove_account
useradd -m -s /bin/sh "$account" || { echo "SKIP: cannot add an account"; exit 0; }

work=$(e2e_workdir)
chmod 755 "$work"
srv=$work/srv
bin=$work/bin
# The account runs copies: the build may sit where only its owner may go.
e2e_public_bin "$bin" || { e2e_fail "cannot copy the programs"; e2e_finish; }
: >"$work/shells"
"$TALVEN_BIN/talven-setup" init "$srv" >/dev/null || e2e_fail "init"

# The block for a source install under the heading, as it stands in the
# README.
recipe=$(awk '/^### As the login menu of a shared machine/ { on = 1 }
              on && /^```sh$/ { inside = 1; block = ""; next }
              inside && /^```$/ { inside = 0; if (block ~ /\/usr\/local\/bin\/talven-login/) { printf "%s", block; exit } next }
              inside { block = block $0 "\n" }' "$TALVEN_SOURCE_DIR/README.md")
[ -n "$recipe" ] || { e2e_fail "no recipe in the README"; e2e_finish; }
script=$(sed -e 's/^sudo //; s/| sudo /| /' \
  -e "s#/srv/talven#$srv#g" \
  -e "s#/etc/talven-login.conf#$work/login.conf#g; s#/etc/shells#$work/shells#g" \
  -e "s#/usr/local/bin/#$bin/#g" \
  -e "s#groupadd talven#groupadd $group#; s#-aG talven #-aG $group #" \
  -e "s#^talven-setup share \\(.*\\) talven\$#$bin/talven-setup share \\1 $group#" \
  -e "s#\\balice\\b#$account#g" <<<"$recipe")
(set -e; eval "$script") >"$work/recipe.out" 2>&1 ||
  { e2e_fail "the recipe failed: $(cat "$work/recipe.out")"; e2e_finish; }
grep -q "TALVEN.LOG: created" "$work/recipe.out" || e2e_fail "share did not create the log"
e2e_expect_eq "login shell" "$(getent passwd "$account" | cut -d: -f7)" "$bin/talven-login"
e2e_expect_eq "log" "$(stat -c '%U:%G %a' "$srv/TALVEN.LOG")" "root:$group 660"
e2e_expect_eq "users" "$(stat -c '%U:%G %a' "$srv/TALVEN.USR")" "root:$group 640"
e2e_expect_eq "directory" "$(stat -c '%U:%G %a' "$srv")" "root:$group 755"

# A login as the account: its login shell, as login(1) starts it.
login_as() {
  e2e_tmux kill-session -t login >/dev/null 2>&1
  sm_session login "$account" "/" "$bin/talven-login" --config "$work/login.conf"
}
login_as
sm_wait login "USER NAME:" || e2e_finish
sm_text login alice
sm_keys login Enter
sm_wait login "PASSWORD:"
sm_text login ALICE
sm_keys login Enter
sm_wait login "Main Menu"
sm_keys login F2
sm_wait login "[exited 0]"
rec=$(tr '\0' ' ' <"$srv/TALVEN.LOG" | fold -w 76 | sed -n 3p)
e2e_expect_eq "DOS record of the login" "${rec:0:5}|${rec:20:3}" "ALICE|DOS"
# The login ended: the next one is asked who it is. With a shell allowed,
# [F2] gives it, and the menu comes back after it.
echo "shell_users=$account" >>"$work/login.conf"
login_as
sm_wait login "USER NAME:"
sm_text login alice
sm_keys login Enter
sm_wait login "PASSWORD:"
sm_text login ALICE
sm_keys login Enter
sm_wait login "Main Menu"
sm_keys login F2
sm_wait login '$'
sm_text login 'echo AT THE PROMPT; exit'
sm_keys login Enter
sm_wait login "USERNAME: ALICE"
sm_wait login "Main Menu"
e2e_finish
