#!/usr/bin/env bash
# The Debian package as an administrator uses it: installed with dpkg, it
# lists talven-login in /etc/shells and ships /etc/talven-login.conf as a
# conffile; the README's recipe for the package, followed for two non-root
# accounts, gives each a login through `su -`: the one allowed a shell gets
# it after [F2] and the menu back after it, the other's login ends at [F2].
# Removing the package takes the login shell out of /etc/shells and keeps the
# settings; purging removes them. Installs on this machine, so it needs root
# and a machine where talven is not installed already.
#   check_package_login.sh SOURCE_DIR PACKAGE_BUILD_DIR
source "$(dirname "${BASH_SOURCE[0]}")/e2e/lib.sh"
src=${1:?source directory}
deb=$(find "${2:?package build directory}" -maxdepth 1 -name 'talven_*.deb' 2>/dev/null | sort | head -1)
login=/usr/bin/talven-login
conf=/etc/talven-login.conf

if [ "$(id -u)" != 0 ]; then
  echo "SKIP: needs root to install the package with dpkg and to make accounts"
  exit 0
fi
for c in dpkg useradd groupadd su flock; do
  command -v "$c" >/dev/null || { echo "SKIP: $c is not installed"; exit 0; }
done
[ -f "$deb" ] || { echo "FAIL: no package in $2 (the package test builds it)" >&2; exit 1; }

# One run at a time on this machine: dpkg and /etc/shells are shared.
exec 9>/run/lock/talven-package-login.lock
flock -w 600 9 || { echo "FAIL: another run holds the package lock" >&2; exit 1; }
if dpkg-query -W -f='${Status}' talven 2>/dev/null | grep -q installed; then
  echo "SKIP: talven is installed on this machine; the test would replace it"
  exit 0
fi
for f in /usr/bin/talven /usr/bin/ruvak /usr/bin/talven-setup "$login" "$conf"; do
  [ ! -e "$f" ] || { echo "SKIP: $f exists; the test would replace it"; exit 0; }
done

# Names of this run's own, so that parallel runs do not meet.
group=tvpkg-$$
allowed=tvpka-$$
other=tvpkb-$$
installed=0
cleanup() {
  e2e_cleanup
  [ "$installed" = 0 ] || dpkg --purge talven >/dev/null 2>&1
  userdel -r -f "$allowed" >/dev/null 2>&1
  userdel -r -f "$other" >/dev/null 2>&1
  groupdel "$group" >/dev/null 2>&1
  return 0
}
trap cleanup EXIT

work=$(e2e_workdir)
chmod 755 "$work"
installed=1
dpkg -i "$deb" >"$work/dpkg.out" 2>&1 || { e2e_fail "dpkg -i: $(cat "$work/dpkg.out")"; e2e_finish; }
grep -qx "$login" /etc/shells || e2e_fail "installed: $login is not in /etc/shells"
dpkg-query -W -f='${Conffiles}\n' talven | grep -q "^ $conf " ||
  e2e_fail "installed: $conf is not a conffile"
[ -z "$(grep -v -e '^#' -e '^$' "$conf")" ] || e2e_fail "installed: $conf sets something"

for a in "$allowed" "$other"; do
  useradd -m -s /bin/sh "$a" || { e2e_fail "cannot add $a"; e2e_finish; }
done
srv=$work/srv
talven-setup init "$srv" >/dev/null || e2e_fail "talven-setup init"

# The README's block for the package, with the installation, the group and
# the account swapped for the test's own, run for both accounts.
recipe=$(awk '/^### As the login menu of a shared machine/ { on = 1 }
              on && /^```sh$/ { inside = 1; block = ""; next }
              inside && /^```$/ { inside = 0; if (block ~ /chsh -s \/usr\/bin\/talven-login/) { printf "%s", block; exit } next }
              inside { block = block $0 "\n" }' "$src/README.md")
[ -n "$recipe" ] || { e2e_fail "no recipe for the package in the README"; e2e_finish; }
script=$(sed -e 's/^sudo //; s/| sudo /| /' -e "s#/srv/talven#$srv#g" \
  -e "s#groupadd talven#groupadd $group#; s#-aG talven #-aG $group #" \
  -e "s#^talven-setup share \\(.*\\) talven\$#talven-setup share \\1 $group#" <<<"$recipe")
script=$(while IFS= read -r line; do
  case $line in
    *alice*) sed "s#\\balice\\b#$allowed#g" <<<"$line"; sed "s#\\balice\\b#$other#g" <<<"$line" ;;
    *) printf '%s\n' "$line" ;;
  esac
done <<<"$script")
(set -e; eval "$script") >"$work/recipe.out" 2>&1 ||
  { e2e_fail "the recipe failed: $(cat "$work/recipe.out")"; e2e_finish; }
for a in "$allowed" "$other"; do
  e2e_expect_eq "$a: login shell" "$(getent passwd "$a" | cut -d: -f7)" "$login"
done
echo "shell_users=$allowed" >>"$conf"

# sign_on SESSION: the sign-on of the demonstration's ALICE.
sign_on() {
  e2e_wait "USER NAME:" || return 1
  e2e_text alice
  e2e_keys Enter
  e2e_wait "PASSWORD:" || return 1
  e2e_text ALICE
  e2e_keys Enter
  e2e_wait "Main Menu"
}

# The account allowed a shell: [F2] gives it, the menu comes back after it.
e2e_start allowed / su - "$allowed"
if sign_on; then
  e2e_keys F2
  e2e_wait '$'
  e2e_text 'id -un; exit'
  e2e_keys Enter
  e2e_wait "USERNAME: ALICE"
  e2e_wait "Main Menu"
  e2e_keys F2
  e2e_wait '$'
  e2e_text 'exit'
  e2e_keys Enter
  e2e_wait "Main Menu"
fi
# The other account: [F2] ends the login.
e2e_start other / su - "$other"
if sign_on; then
  e2e_keys F2
  e2e_wait "[exited 0]"
fi
e2e_cleanup_server
records=$(tr '\0' ' ' <"$srv/TALVEN.LOG" | fold -w 76 | sed -n '3,$p' | cut -c21-23 | grep -c DOS)
[ "$records" -ge 3 ] || e2e_fail "usage log: $records DOS records, want 3 or more"

# Removed: the login shell leaves /etc/shells, the settings stay; purged:
# they go too.
dpkg -r talven >/dev/null 2>&1 || e2e_fail "dpkg -r failed"
! grep -qx "$login" /etc/shells || e2e_fail "removed: $login is still in /etc/shells"
[ ! -e "$login" ] || e2e_fail "removed: $login is still there"
grep -qx "shell_users=$allowed" "$conf" 2>/dev/null || e2e_fail "removed: $conf was not kept"
dpkg --purge talven >/dev/null 2>&1 || e2e_fail "dpkg --purge failed"
installed=0
[ ! -e "$conf" ] || e2e_fail "purged: $conf is still there"
! grep -qx "$login" /etc/shells || e2e_fail "purged: $login is in /etc/shells"
e2e_finish
