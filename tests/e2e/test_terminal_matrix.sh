#!/usr/bin/env bash
# The same screens under every terminal type of the ANSI family that the
# terminfo packages bring: the menu shell's sign-on screen and main menu,
# the setup hub and the report program's main menu must show the same
# characters as under tmux's own type, and no padding ($<...>) may show.
# Each type runs in a tmux server and an installation of its own, several
# at once.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

for program in talven ruvak talven-setup; do
  if [ ! -x "$TALVEN_BIN/$program" ]; then
    echo "SKIP: $TALVEN_BIN/$program is not built"
    exit 0
  fi
done
# The reference first; then ncurses-base's ANSI family and a choice from
# ncurses-term (scripts/ensure_deps.sh test installs it).
types=(tmux-256color
  ansi Eterm-color cons25 cygwin hurd linux mach-color mach-gnu-color pcansi
  rxvt rxvt-unicode rxvt-unicode-256color screen screen-256color screen-bce
  screen-s screen-w screen.xterm-256color tmux vt100 vt102 vt220 wsvt25
  xterm xterm-256color xterm-color xterm-mono xterm-r6 xterm-vt220
  vt320 putty konsole st gnome-256color)
# (Not sun: its clear is a form feed, which tmux takes as a line feed.)
# A few more in the C locale, where the frame goes through the terminal's
# line-drawing set (not linux: tmux does not take its line-drawing switch).
c_types=(vt100 vt220 xterm)

work=$(e2e_workdir)
ref=$work/ref
"$TALVEN_BIN/talven-setup" init "$ref/sys" >/dev/null || { echo "FAIL: init" >&2; exit 1; }

missing=()
for t in "${types[@]}"; do
  infocmp "$t" >/dev/null 2>&1 || missing+=("$t")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "FAIL: terminfo entries missing (scripts/ensure_deps.sh test): ${missing[*]}" >&2
  exit 1
fi

# The screen with the clock and the date masked, and the line that says
# whether the terminal reports the mouse (types without it say so).
steady() {
  e2e_screen | sed 's/TIME: [^║x]*/TIME: -/; s/DATE: [^║x]*/DATE: -/
    s/MOUSE NOT INSTALLED/                   /'
}

# key TYPE CAP TMUX-KEY: sends the key as a terminal of TYPE sends it (its
# terminfo string), or as tmux sends it where the type names none.
key() {
  local hex
  hex=$(tput -T"$1" "$2" 2>/dev/null | od -An -tx1)
  # The bytes go as separate words.
  # shellcheck disable=SC2086
  if [ -n "$hex" ]; then e2e_hex $hex; else e2e_keys "$3"; fi
}

# run_type TYPE LOCALE: the four screens of TYPE into $work/TYPE.LOCALE/.
run_type() {
  local t=$1 loc=$2 out=$work/$1.$2
  mkdir -p "$out"
  cp -r "$ref/sys" "$out/sys"
  E2E_TERM=$t
  E2E_SOCKET=""
  e2e_start "m-$t-$loc" "$out/sys" env LANG="$loc" LC_ALL="$loc" "$TALVEN_BIN/talven"
  grab() {
    steady >"$out/$1.txt"
    e2e_screen_colors >"$out/$1.raw"
  }
  e2e_wait "USER NAME:" 10 && sleep 0.2 && grab signon &&
    e2e_text alice && e2e_keys Enter && e2e_wait "PASSWORD:" &&
    e2e_text alice && e2e_keys Enter && e2e_wait "Main Menu" && e2e_wait "ALICE" &&
    sleep 0.2 && grab menu &&
    key "$t" kf3 F3 && e2e_wait "A) Return to the Menu Shell" 10 && sleep 0.2 && grab hub &&
    e2e_keys b && e2e_wait "[ESC] - EXIT TO SETUP" 10 && sleep 0.2 && grab ruvak
  local status=$?
  [ "$status" = 0 ] || e2e_screen >"$out/failed.txt"
  e2e_cleanup_server
  return "$status"
}

jobs_max=$(($(nproc) > 8 ? 8 : $(nproc) > 2 ? $(nproc) : 2))
pids=()
for t in "${types[@]}"; do
  run_type "$t" C.UTF-8 >/dev/null 2>&1 &
  pids+=($!)
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do sleep 0.05; done
done
for t in "${c_types[@]}"; do
  run_type "$t" C >/dev/null 2>&1 &
  pids+=($!)
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do sleep 0.05; done
done
wait "${pids[@]}" 2>/dev/null

reference=$work/tmux-256color.C.UTF-8
for screen in signon menu hub ruvak; do
  [ -s "$reference/$screen.txt" ] || { e2e_fail "no reference screen $screen"; e2e_finish; }
done
for dir in "$work"/*.C.UTF-8 "$work"/*.C; do
  name=$(basename "$dir")
  if [ -e "$dir/failed.txt" ]; then
    e2e_fail "$name: did not reach every screen; last screen:"$'\n'"$(cat "$dir/failed.txt")"
    continue
  fi
  for screen in signon menu hub ruvak; do
    if grep -qF '$<' "$dir/$screen.txt" "$dir/$screen.raw"; then
      e2e_fail "$name: padding shows on the $screen screen"
    fi
    want=$reference/$screen.txt
    got=$dir/$screen.txt
    case $name in
      # Without UTF-8 the glyphs beyond the frame are ASCII look-alikes:
      # the input mark is a #.
      # The frame goes through the line-drawing set, which tmux keeps as
      # its letters.
      *.C)
        sed 's/█/#/g; y/═║╔╗╚╝╠╣╦╩╬/qxlkmjtuwvn/' "$want" >"$dir/$screen.want"
        want=$dir/$screen.want
        ;;
      # Writing the last cell of these scrolls the screen, and they can
      # neither turn the wrap off nor insert: the cell stays blank.
      mach-color.* | pcansi.*)
        sed '25s/.$//' "$want" >"$dir/$screen.want"
        want=$dir/$screen.want
        ;;
    esac
    if ! diff -q "$want" "$got" >/dev/null; then
      e2e_fail "$name: the $screen screen differs from tmux-256color's"
      diff "$want" "$got" | head -20 >&2
    fi
  done
done
echo "terminal types checked: $((${#types[@]} + ${#c_types[@]}))"
e2e_finish
