#!/usr/bin/env bash
# Hostile files in place of every file the three programs read: a huge
# sparse file (under a 1 GiB address-space limit), a FIFO nobody writes, a
# directory, a device, a short file and garbage. Each program ends with a
# message naming the file, or goes on with a sound fallback; it never
# hangs, never dies of a signal, and the terminal is always restored.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/shell_fixture.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fault_fixture.sh"

# The limit that a program reading an 8 GiB file whole would hit.
LIMIT_KB=1048576

# hostile FILE KIND: puts a file of that kind at FILE.
hostile() {
  rm -rf "$1"
  case $2 in
    sparse) truncate -s 8G "$1" ;;
    fifo) mkfifo "$1" ;;
    dir) mkdir "$1" ;;
    device) ln -s /dev/zero "$1" ;;
    short) printf 'AB' >"$1" ;;
    garbage)
      local i
      # shellcheck disable=SC2059 # the format is the byte's octal escape
      for i in $(seq 0 255); do printf "\\$(printf %03o "$i")"; done >"$1"
      cat "$1" "$1" "$1" >"$1.x" && mv "$1.x" "$1"
      ;;
  esac
}

# A fresh installation with a log of one record in $dir; the block for the
# report program in $dir.block.
n=0
fresh() {
  n=$((n + 1))
  dir=$(fault_case "h$n")
  shell_install "$dir"
  {
    e2e_log_record "" "TALVEN" "01-01-00" " 3" ""
    e2e_log_record "" "" "" "" ""
    e2e_log_record "ALICE" "Write Marker" "01-02-00" "10:00:00" "10:31:00"
  } >"$dir/TALVEN.LOG"
  fault_stub_setup "$dir"
  e2e_block "$dir.block" "$dir" ALICE
}

# outcome WHAT WANT: WANT is "exit:TEXT" (ended with status 1 and TEXT) or
# "run:TEXT" (still running with TEXT on the screen, then ended by SIGTERM).
# Either way the terminal must be back to normal.
outcome() {
  local what=$1 want=$2
  case $want in
    exit:*)
      e2e_wait "[exited 1]" 5 || return
      fault_wait_joined "${want#exit:}" 1
      ;;
    run:*)
      fault_wait_joined "${want#run:}" 5 || return
      if e2e_screen | grep -qF "[exited"; then e2e_fail "$what: ended"; return; fi
      kill -TERM "$(fault_program_pid)"
      e2e_wait "[exited 143]" 3 || return
      ;;
  esac
  fault_terminal_normal "$what"
}

LIMITED=(bash -c "ulimit -v $LIMIT_KB; exec \"\$@\"" _)

# ---- the menu shell: FILE KIND KEYS WANT ------------------------------------
# KEYS: "-" none, "name" ALICE's name, "signon" her name and password,
# "open" then [RETURN] on the first entry.
while IFS='|' read -r file kind keys want; do
  [ -n "$file" ] || continue
  fresh
  hostile "$dir/$file" "$kind"
  e2e_start "t$n" "$dir" "${LIMITED[@]}" "$TALVEN_BIN/talven"
  if [ "$keys" != - ]; then
    e2e_wait "USER NAME:" 3 && e2e_text alice && e2e_keys Enter
  fi
  if [ "$keys" = signon ] || [ "$keys" = open ]; then
    e2e_wait "PASSWORD:" 3 && e2e_text SECRET && e2e_keys Enter
  fi
  if [ "$keys" = open ]; then e2e_wait "A) Office" 3 && e2e_keys Enter; fi
  outcome "talven, $file $kind" "$want"
done <<'CASES'
TALVEN.SET|fifo|-|exit:talven: cannot open TALVEN.SET: not a regular file
TALVEN.SET|dir|-|exit:talven: cannot open TALVEN.SET: Is a directory
TALVEN.SET|sparse|-|run:╔══
TALVEN.MAN|sparse|signon|run:This menu is empty.
TALVEN.MAN|fifo|signon|exit:TALVEN.MAN: not a regular file
TALVEN.SUB|device|open|exit:TALVEN.SUB: not a regular file
TALVEN.SUB|sparse|open|run:This menu is empty.
TALVEN.USR|sparse|name|run:INVALID USER NAME
TALVEN.USR|fifo|name|exit:cannot read the user file
TALVEN.USR|garbage|name|run:INVALID USER NAME
LOGO.TXT|sparse|-|run:USER NAME:
LOGO.TXT|fifo|-|run:USER NAME:
TALVEN.LOG|sparse|signon|run:LOG NOT KEPT: HEADER NAMES RECORD 0
TALVEN.LOG|dir|signon|run:LOG NOT KEPT: IS A DIRECTORY
TALVEN.LOG|short|signon|run:LOG NOT KEPT: HEADER NAMES RECORD 0
CASES

# ---- the report program: FILE KIND KEYS WANT ------------------------------
# KEYS: "report" a report to the screen, "printer" the printer configuration.
while IFS='|' read -r file kind keys want; do
  [ -n "$file" ] || continue
  fresh
  hostile "$dir/$file" "$kind"
  e2e_start "r$n" "$dir" bash -c "ulimit -v $LIMIT_KB; exec 3<\"\$1\"; exec \"\$2\"" _ \
    "$dir.block" "$TALVEN_BIN/ruvak"
  case $keys in
    report)
      e2e_wait "C) Printer Configuration" 3 && e2e_keys a
      e2e_wait "[F5] - PRINT REPORT" 3 && e2e_keys F5
      ;;
    printer) e2e_wait "C) Printer Configuration" 3 && e2e_keys c ;;
  esac
  outcome "ruvak, $file $kind" "$want"
  if [ "$file" = TALVEN.PIF ] && [ "$kind" != dir ]; then
    e2e_expect_eq "ruvak, $file $kind: file left as it was" \
      "$(stat -c %F "$dir/$file" 2>&1 | head -1)" \
      "$(case $kind in fifo) echo fifo ;; *) echo regular file ;; esac)"
  fi
done <<'CASES'
TALVEN.SET|device|-|exit:ruvak: cannot open TALVEN.SET: not a regular file
TALVEN.LOG|sparse|report|run:End of report.
TALVEN.LOG|fifo|report|run:TALVEN.LOG cannot be opened: not a regular file
TALVEN.LOG|garbage|report|run:End of report.
TALVEN.PIF|sparse|printer|run:TALVEN.PIF is damaged; the defaults are shown
TALVEN.PIF|fifo|printer|run:TALVEN.PIF cannot be read: not a regular file
TALVEN.PIF|dir|printer|run:TALVEN.PIF cannot be read: Is a directory
CASES

# ---- talven-setup: COMMAND FILE KIND STATUS TEXT -----------------------------
setup_case() {
  local cmd=$1 file=$2 kind=$3 status=$4 text=$5 out rc
  fresh
  hostile "$dir/$file" "$kind"
  case $cmd in
    build) set -- build "$dir/$file" "$dir/new" ;;
    dump) set -- dump "$dir" ;;
    log) set -- log "$dir" --csv ;;
  esac
  out=$(cd "$dir" && timeout 10 "${LIMITED[@]}" "$TALVEN_BIN/talven-setup" "$@" 2>&1 >/dev/null)
  rc=$?
  e2e_expect_eq "talven-setup $cmd, $file $kind: status" "$rc" "$status"
  case $out in
    *"$text"*) ;;
    *) e2e_fail "talven-setup $cmd, $file $kind: want '$text' in: $out" ;;
  esac
}
while IFS='|' read -r cmd file kind status text; do
  [ -n "$cmd" ] && setup_case "$cmd" "$file" "$kind" "$status" "$text"
done <<'CASES'
build|talven.toml|sparse|1|talven.toml is larger than 16777216 bytes
build|talven.toml|fifo|1|talven.toml: not a regular file
build|talven.toml|dir|1|talven.toml: Is a directory
build|talven.toml|device|1|talven.toml: not a regular file
build|talven.toml|short|1|talven.toml:1:
build|talven.toml|garbage|1|talven.toml:1:
dump|TALVEN.USR|sparse|0|
dump|TALVEN.MAN|fifo|0|
dump|LOGO.TXT|sparse|0|LOGO.TXT is not in lines of 72 characters
dump|TALVEN.SET|fifo|1|there is no installation
log|TALVEN.LOG|sparse|0|
log|TALVEN.LOG|fifo|1|TALVEN.LOG: not a regular file
log|TALVEN.LOG|dir|1|TALVEN.LOG: Is a directory
CASES

# ---- a click as soon as the open-mode prompt shows ends the wait -----------
fresh
sed -i 's/sign_on_security = 1/sign_on_security = 0/; s/logging = 1/logging = 0/; s/mouse = 0/mouse = 1/' "$dir/talven.toml"
"$TALVEN_BIN/talven-setup" build "$dir/talven.toml" "$dir" >/dev/null 2>&1 ||
  e2e_fail "rebuild in open mode"
e2e_start open "$dir" "$TALVEN_BIN/talven"
if e2e_wait "PRESS ANY KEY FOR MAIN MENU" 3; then
  e2e_mouse press 0 40 12
  e2e_mouse release 0 40 12
  e2e_wait "Main Menu" 2
fi

e2e_finish
