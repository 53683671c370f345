#!/usr/bin/env bash
# One installation, several Linux accounts at several terminals at once:
# every usage record finished by the shell that started it, a stay at the
# prompt resumed only at its own seat, Delete Log File while other shells
# run (by a group member and by root), and the owner, group and mode of the
# files kept by Delete Log File and by a rebuild.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shell_fixture.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shared_fixture.sh"

if [ "$(id -u)" != 0 ] || ! command -v useradd >/dev/null || ! command -v setpriv >/dev/null; then
  echo "SKIP: needs root, useradd and setpriv to make test accounts"
  exit 0
fi

# Names of this run's own, so that parallel runs do not meet.
group=tvsmg-$$
accounts=("tvsm1-$$" "tvsm2-$$" "tvsm3-$$")
remove_accounts() {
  for a in "${accounts[@]}"; do userdel -r -f "$a" >/dev/null 2>&1 || true; done
  groupdel "$group" >/dev/null 2>&1 || true
}
trap 'e2e_cleanup; remove_accounts' EXIT
remove_accounts
groupadd "$group" || { echo "SKIP: cannot add a group"; exit 0; }
for a in "${accounts[@]}"; do
  useradd -m -g "$group" -s /bin/sh "$a" || { echo "SKIP: cannot add accounts"; exit 0; }
done

work=$(e2e_workdir)
chmod 755 "$work"
e2e_public_bin "$work/bin" || { e2e_fail "cannot copy the programs"; e2e_finish; }
SM_SHELL_TWICE[${#SM_SHELL_TWICE[@]} - 1]=$TALVEN_BIN/talven
shell_install "$work"
# Backup takes a second, so that runs of the shells overlap.
sed -i 's/^command = "true"$/command = "sleep 1"/' "$work/talven.toml"
"$TALVEN_BIN/talven-setup" build "$work/talven.toml" "$work" >/dev/null
"$TALVEN_BIN/talven-setup" share "$work" "$group" >/dev/null ||
  e2e_fail "share failed"
log=$work/TALVEN.LOG
record() { tr '\0' ' ' <"$log" | fold -w 76 | sed -n "${1}p"; }
header_number() { local h; h=$(record 1); echo $((10#$(tr -d ' ' <<<"${h:60:8}"))); }
owner() { stat -c '%U:%G %a' "$1"; }

# ---- three accounts, five runs each, at once ----------------------------
shells=(s1 s2 s3)
for i in 0 1 2; do
  sm_session "${shells[$i]}" "${accounts[$i]}" "$work" "${SM_SHELL_TWICE[@]}"
done
for s in "${shells[@]}"; do sm_sign_on_alice "$s" || e2e_finish; done
for _ in 1 2 3 4 5; do
  for s in "${shells[@]}"; do sm_run_backup "$s"; done
  for s in "${shells[@]}"; do sm_back "$s"; done
done
e2e_expect_eq "records written" "$(header_number)" 17
for n in $(seq 3 17); do
  r=$(record "$n")
  e2e_expect_eq "record $n" "${r:0:5}|${r:20:6}" "ALICE|Backup"
  if [[ ${r:68:8} =~ ^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$ ]]; then
    # Its own shell's stop time: after the second the command took.
    took=$(sm_elapsed "${r:60:8}" "${r:68:8}")
    [ "$took" -ge 1 ] && [ "$took" -le 20 ] ||
      e2e_fail "record $n closed after ${took}s: $r"
  else
    e2e_fail "record $n not closed: $r"
  fi
done

# ---- a stay at the prompt belongs to its seat ---------------------------
sm_keys s1 F2
sm_wait s1 "[exited 0]"
e2e_expect_eq "DOS record" "$(record 18 | cut -c21-23)" "DOS"
sm_session other "${accounts[1]}" "$work" "$TALVEN_BIN/talven"
sm_session same-account "${accounts[0]}" "$work" "$TALVEN_BIN/talven"
for s in other same-account; do
  sm_wait "$s" "USER NAME:"
  e2e_tmux kill-session -t "$s"
done
e2e_expect_eq "DOS stay still open" "$(record 18 | cut -c69-76)" "        "
sm_keys s1 Enter
sm_wait s1 "USERNAME: ALICE"
sm_wait s1 "Main Menu"
[[ $(record 18 | cut -c69-76) =~ ^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$ ]] ||
  e2e_fail "DOS stay not finished at its own seat: $(record 18)"

# ---- Delete Log File while the others run -------------------------------
e2e_block "$work/block" "$work" ALICE
before=$(owner "$log")
for who in "${accounts[2]}" -; do
  e2e_tmux kill-session -t report >/dev/null 2>&1
  sm_session report "$who" "$work" bash -c 'exec "$2" 3<"$1"' _ "$work/block" "$TALVEN_BIN/ruvak"
  sm_wait report "B) Delete Log File" || break
  sm_keys report b
  sm_wait report "[DEL] - DELETE LOG FILE"
  sm_run_backup s2
  sleep 0.3
  sm_keys report DC
  sm_wait report "done."
  sm_back s2
  # The emptied log is the one all shells write: s3 logs into it, and s2's
  # record, which went with the old contents, is not written back.
  sm_run_backup s3
  sm_back s3
  e2e_expect_eq "after Delete Log File by $who: records" "$(header_number)" 3
  r=$(record 3)
  e2e_expect_eq "after Delete Log File by $who: record 3" "${r:0:5}|${r:20:6}" "ALICE|Backup"
  [[ ${r:68:8} =~ ^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$ ]] ||
    e2e_fail "after Delete Log File by $who: record 3 not closed: $r"
  e2e_expect_eq "log size after Delete Log File by $who" "$(stat -c %s "$log")" $((3 * 76))
  e2e_expect_eq "log owner after Delete Log File by $who" "$(owner "$log")" "$before"
  sm_keys report Enter
done

# ---- a rebuild keeps owner, group and mode --------------------------------
before_usr=$(owner "$work/TALVEN.USR")
before_set=$(owner "$work/TALVEN.SET")
"$TALVEN_BIN/talven-setup" build "$work/talven.toml" "$work" >/dev/null 2>&1 ||
  e2e_fail "rebuild failed"
e2e_expect_eq "TALVEN.USR after a rebuild" "$(owner "$work/TALVEN.USR")" "$before_usr"
e2e_expect_eq "TALVEN.SET after a rebuild" "$(owner "$work/TALVEN.SET")" "$before_set"
e2e_expect_eq "TALVEN.USR shared" "$before_usr" "root:$group 640"
e2e_expect_eq "TALVEN.LOG shared" "$before" "root:$group 660"
# The group can still start the shell after the rebuild.
sm_session after "${accounts[2]}" "$work" "$TALVEN_BIN/talven"
sm_wait after "USER NAME:"
e2e_finish
