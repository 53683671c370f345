#!/usr/bin/env bash
# The operator's view of a shared installation: talven-setup who lists the
# running shells (one running a program, one at the sign-on screen, one
# whose user is at the prompt after [F2]) for root and, for a member of the
# group, only the member's own; ps shows the same titles; nothing is
# written for it. Then the idle sign-off: at the menu with the blanker on,
# never during a run.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shell_fixture.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shared_fixture.sh"

setup=$TALVEN_BIN/talven-setup
work=$(e2e_workdir)
chmod 755 "$work"
shell_install "$work"

# ---- idle sign-off (as the account running the test) ----------------------
# The blanker counts seconds from the start (keys do not reset it) and
# blanks after 5; the sign-off comes 8 seconds after the last key. Backup
# runs longer than that, which must not count.
sed -i 's/^command = "true"$/command = "sleep 10"/' "$work/talven.toml"
sed -i 's/^screen_blank_delay = .*/screen_blank_delay = "00:05"/' "$work/talven.toml"
printf '\n[shell]\nsign_off_after = "00:08"\n' >>"$work/talven.toml"
"$setup" build "$work/talven.toml" "$work" >/dev/null || e2e_fail "build"
grep -qx 'sign_off_after=00:08' "$work/TALVEN.SYS" || e2e_fail "TALVEN.SYS: $(cat "$work/TALVEN.SYS")"
"$setup" dump "$work" | grep -qx 'sign_off_after = "00:08"' || e2e_fail "dump has no sign_off_after"

e2e_start idle "$work" "$TALVEN_BIN/talven"
shell_sign_on_alice
# The blanked screen still counts the time; the sign-on screen comes back.
e2e_wait "☼" 7
# (As after [F1], the name stays in its box until the next sign-on.)
e2e_wait "USER NAME:" 8
e2e_wait "THE E2E LOGO"
e2e_screen | grep -q "Main Menu" && e2e_fail "still at the menu after the idle time"

e2e_start run "$work" "$TALVEN_BIN/talven"
shell_sign_on_alice
e2e_keys b Enter
e2e_wait "A) Backup"
e2e_keys a Enter
e2e_wait_gone "A) Backup" 3
# Back at the menu after the run, still signed on; signed off 8 s later.
e2e_wait "Main Menu" 14
e2e_screen | grep -q "THE E2E LOGO" && e2e_fail "signed off during the run"
e2e_wait "THE E2E LOGO" 11
e2e_cleanup_server

# ---- who ------------------------------------------------------------------
if [ "$(id -u)" != 0 ] || ! command -v useradd >/dev/null || ! command -v setpriv >/dev/null; then
  echo "SKIP (who across accounts): needs root, useradd and setpriv"
  e2e_finish
fi
group=tvw$$g
accounts=(tvw$$a tvw$$b)
remove_accounts() {
  for a in "${accounts[@]}"; do userdel -r -f "$a" >/dev/null 2>&1 || true; done
  groupdel "$group" >/dev/null 2>&1 || true
}
trap 'e2e_cleanup; remove_accounts' EXIT
remove_accounts
groupadd "$group" || { echo "SKIP: cannot add a group"; e2e_finish; }
for a in "${accounts[@]}"; do
  useradd -m -g "$group" -s /bin/sh "$a" || { echo "SKIP: cannot add accounts"; e2e_finish; }
done
sed -i 's/^sign_off_after = .*/sign_off_after = "00:00"/; s/^command = "sleep 10"$/command = "sleep 30"/' \
  "$work/talven.toml"
sed -i 's/^screen_blank_delay = .*/screen_blank_delay = "00:00"/' "$work/talven.toml"
"$setup" build "$work/talven.toml" "$work" >/dev/null || e2e_fail "rebuild"
"$setup" share "$work" "$group" >/dev/null || e2e_fail "share"
a=${accounts[0]} b=${accounts[1]}
as() { local who=$1; shift; setpriv --reuid="$who" --regid="$(id -g "$who")" --init-groups "$@"; }

# a runs Backup at one terminal and is at the prompt after [F2] at another;
# b's shell waits at the sign-on screen.
sm_session run "$a" "$work" "$TALVEN_BIN/talven"
sm_session prompt "$a" "$work" "${SM_SHELL_TWICE[@]}"
sm_session signon "$b" "$work" "$TALVEN_BIN/talven"
sm_sign_on_alice run && sm_run_backup run
sm_sign_on_alice prompt && sm_keys prompt F2
sm_wait prompt "[exited 0]"
sm_wait signon "USER NAME:"
sm_wait_gone run "A) Backup"
sleep 0.3

contents() { stat -c '%n %y' "$work"; ls -lA --time-style=full-iso "$work"; }
listing=$(contents)
table=$("$setup" who "$work")
json=$("$setup" who --json "$work")
e2e_expect_eq "installation untouched by who" "$(contents)" "$listing"
# Account, menu user and what it does (SINCE takes two fields).
rows() { sed 1d <<<"$1" | awk '{print $1, $6, $7, $8, $9, $10}' | sed 's/ *$//' | sort; }
e2e_expect_eq "who as root" "$(rows "$table")" "$(printf '%s\n' \
  "$a ALICE at the prompt" "$a ALICE running Backup" "$b - at the sign-on screen" | sort)"
head -1 <<<"$table" | grep -q '^ACCOUNT  *TERMINAL  *SINCE  *IDLE  *USER  *DOING$' ||
  e2e_fail "who heading: $(head -1 <<<"$table")"

# The JSON says the same; each shell's terminal is the one its tmux pane has.
python3 - "$json" "$a" "$b" "$(e2e_tmux display -p -t run '#{pane_tty}')" \
  "$(e2e_tmux display -p -t signon '#{pane_tty}')" <<'PY' || e2e_fail "who --json: $json"
import json, sys
seats, a, b, run_tty, signon_tty = json.loads(sys.argv[1]), *sys.argv[2:]
got = sorted((s["account"], s["user"], s["doing"], s["application"]) for s in seats)
assert got == sorted([(a, "ALICE", "run", "Backup"), (a, "ALICE", "prompt", None),
                      (b, None, "sign-on", None)]), got
for s in seats:
    assert s["idle_seconds"] is not None and s["idle_seconds"] >= 0, s
    assert len(s["since"]) == 19 and s["since"][10] == "T", s
    if s["doing"] == "run":
        assert "/dev/" + s["terminal"] == run_tty and s["pid"] > 0, s
    if s["doing"] == "sign-on":
        assert "/dev/" + s["terminal"] == signon_tty, s
    if s["doing"] == "prompt":
        assert s["pid"] is None, s
PY

# ps tells the same story.
pid=$(python3 -c 'import json,sys; print([s["pid"] for s in json.loads(sys.argv[1]) if s["doing"] == "run"][0])' "$json")
ps -o args= -p "$pid" | grep -q "^talven: doing=run user=ALICE app=Backup since=.* sysdir=$work" ||
  e2e_fail "ps: $(ps -o args= -p "$pid")"

# A member sees only the member's own shells.
e2e_expect_eq "who as $a" "$(rows "$(as "$a" "$setup" who "$work")")" "$(printf '%s\n' \
  "$a ALICE at the prompt" "$a ALICE running Backup" | sort)"
e2e_expect_eq "who as $b" "$(rows "$(as "$b" "$setup" who "$work")")" "$b - at the sign-on screen"
# Another installation's shells are not this one's.
other=$(e2e_workdir)
e2e_expect_eq "who of another directory" "$("$setup" who "$other" | sed 1d)" ""
e2e_finish
