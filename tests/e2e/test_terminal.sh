#!/usr/bin/env bash
# The real console in tmux: glyphs and colours on the terminal, keys as the
# PC delivers them, the too-small notice, and the terminal restored when the
# program is ended by a signal or started without a terminal.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

probe=$TALVEN_BIN/tests/grid_probe
[ -x "$probe" ] || { echo "FAIL: $probe not built" >&2; exit 1; }
work=$(e2e_workdir)

# ---- glyphs and colours ----------------------------------------------------
e2e_start glyphs "$work" "$probe"
e2e_wait "GRID PROBE"
e2e_expect_eq "row 1" "$(e2e_row 1)" "╔$(printf '═%.0s' $(seq 78))╗"
e2e_expect_eq "row 25" "$(e2e_row 25)" "╚$(printf '═%.0s' $(seq 78))╝"
e2e_expect_eq "row 12 sides" "$(e2e_row 12)" "║$(printf ' %.0s' $(seq 78))║"
e2e_expect_eq "glyphs of 1-31 and 127" "$(e2e_row 3 | sed 's/^║ //; s/ *║$//')" \
  "GLYPHS ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂"
colors=$(e2e_screen_colors | sed -n 4p)
# A blank shows only its background: it is drawn in the colour of the
# character after it, which then changes only the background.
for want in $'\e[93m\e[44mYB' $'\e[97m\e[40m \e[41mWR' $'\e[92m\e[40m \e[5mBG' \
            $'\e[30m\e[47m0' $'\e[34m\e[40m1' $'\e[33m6' $'\e[90m8' $'\e[97mF'; do
  case $colors in
    *"$want"*) ;;
    *) e2e_fail "colour sequence $(printf '%q' "$want") missing in $(printf '%q' "$colors")" ;;
  esac
done
e2e_expect_eq "alternate screen" "$(e2e_pane alternate_on)" 1
e2e_expect_eq "cursor hidden" "$(e2e_pane cursor_flag)" 0

# ---- keys ----------------------------------------------------------------
# Each row: how to send (keys, hex or text), what, the KEY line wanted.
while IFS='|' read -r how what want; do
  [ -n "$how" ] || continue
  e2e_keys c
  e2e_wait "KEY 99 0" || continue
  # shellcheck disable=SC2086 # hex bytes are separate words
  case $how in
    keys) e2e_keys "$what" ;;
    hex) e2e_hex $what ;;
    text) e2e_text "$what" ;;
  esac
  e2e_wait "KEY $want " 3 || echo "  (sent $how $what)" >&2
done <<'EOF'
keys|Up|0 72
keys|Down|0 80
keys|Left|0 75
keys|Right|0 77
keys|Home|0 71
keys|End|0 79
keys|PPage|0 73
keys|NPage|0 81
keys|IC|0 82
keys|DC|0 83
keys|F1|0 59
keys|F2|0 60
keys|F10|0 68
keys|F11|0 133
keys|F12|0 134
keys|BSpace|8 0
hex|7f|8 0
hex|08|8 0
keys|C-c|3 0
keys|C-a|1 0
keys|C-z|26 0
hex|0a|10 0
keys|Enter|13 0
keys|Tab|9 0
keys|Escape|27 0
text|é|130 0
text|A|65 0
EOF

# [ESC] alone, [ESC] twice, and [ESC] followed at once by a cursor key.
for case_ in "1b|27.0" "1b 1b|27.0 27.0" "1b 1b 4f 41|27.0 0.72" "1b 4f 41|0.72"; do
  bytes=${case_%%|*}
  want=${case_#*|}
  e2e_keys c
  e2e_wait "HISTORY 99.0" || continue
  # shellcheck disable=SC2086 # hex bytes are separate words
  e2e_hex $bytes
  e2e_wait "HISTORY 99.0 $want " 3 || echo "  (sent $bytes)" >&2
  sleep 0.2
  e2e_expect_eq "history after $bytes" "$(e2e_row 7 | sed 's/^║ //; s/ *║$//')" \
    "HISTORY 99.0 $want"
done
# [ESC] is taken alone well before the rest of a cursor sequence 0.3 s later.
e2e_keys c
e2e_wait "HISTORY 99.0"
e2e_hex 1b
sleep 0.3
e2e_text "OA"
e2e_wait "HISTORY 99.0 27.0 79.0 65.0 " 3

# ---- the mouse ------------------------------------------------------------
e2e_keys c
e2e_keys m
e2e_wait "ON 1"
e2e_expect_eq "any-motion tracking" "$(e2e_pane mouse_any_flag)" 1
e2e_mouse press 0 10 5     # left button down at column 10, row 5
e2e_wait "MOUSE 5 10 L - ON 1"
e2e_mouse release 0 10 5   # released
e2e_wait "MOUSE 5 10 - - ON 1"
e2e_wait "HISTORY 99.0 109.0 P1.0 "
e2e_mouse move 3 20 7      # moved to column 20, row 7, no button
e2e_wait "MOUSE 7 20 - - ON 1"
e2e_mouse press 2 20 7     # right button down
e2e_wait "MOUSE 7 20 - R ON 1"
e2e_wait "HISTORY 99.0 109.0 P1.0 P0.1 "
e2e_mouse release 2 20 7
e2e_wait "MOUSE 7 20 - - ON 1"
# The pointer shows as the cell's colours turned over, and follows (on a
# blank cell only the background shows, so only it is checked).
e2e_keys p
e2e_mouse move 3 40 12     # moved to column 40, row 12
e2e_wait "MOUSE 12 40 - - ON 1"
sleep 0.3
e2e_expect_eq "pointer cell" "$(e2e_screen_colors | sed -n 12p | grep -o $'47m ' | wc -l)" 1
e2e_mouse move 3 41 13     # to column 41, row 13
e2e_wait "MOUSE 13 41 - - ON 1"
sleep 0.3
e2e_expect_eq "pointer left its old cell" \
  "$(e2e_screen_colors | sed -n 12p | grep -c $'\e\\[47m')" 0
e2e_expect_eq "pointer in its new cell" \
  "$(e2e_screen_colors | sed -n 13p | grep -o $'47m ' | wc -l)" 1
e2e_keys p
sleep 0.3
e2e_expect_eq "pointer hidden" "$(e2e_screen_colors | sed -n 13p | grep -c $'\e\\[47m')" 0
e2e_keys m
e2e_wait "ON 0"
e2e_expect_eq "mouse tracking off" "$(e2e_pane mouse_any_flag)" 0

# ---- the too-small notice --------------------------------------------------
e2e_tmux resize-window -t e2e -x 60 -y 20
e2e_wait "Please enlarge the window to 80x24 (now 60x20)"
e2e_wait_gone "GRID PROBE"
e2e_tmux resize-window -t e2e -x 30 -y 10
e2e_wait "(now 30x10)"
if e2e_screen | awk 'length($0) > 30 { bad = 1 } END { exit !bad }'; then
  e2e_fail "notice runs past a 30-column window"
fi
e2e_tmux resize-window -t e2e -x 80 -y 25
e2e_wait "GRID PROBE"
e2e_wait_gone "Please enlarge"
e2e_expect_eq "row 1 after resize" "$(e2e_row 1)" "╔$(printf '═%.0s' $(seq 78))╗"
e2e_expect_eq "row 25 after resize" "$(e2e_row 25)" "╚$(printf '═%.0s' $(seq 78))╝"
e2e_expect_eq "row 3 after resize" "$(e2e_row 3 | sed 's/^║ //; s/ *║$//')" \
  "GLYPHS ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂"

e2e_keys q
e2e_wait "[exited 0]"
e2e_expect_eq "alternate screen after q" "$(e2e_pane alternate_on)" 0

# ---- a locale without UTF-8 ------------------------------------------------
# Line drawing goes through the terminal's line-drawing set, other glyphs
# become ASCII look-alikes.
E2E_SOCKET="talven-e2e-$$-clocale"
e2e_tmux new-session -d -s e2e -x 80 -y 25 \
  "env TERM=$E2E_TERM LANG=C LC_ALL=C $(printf '%q' "$probe"); exec sleep 100000"
e2e_wait "GRID PROBE"
if e2e_screen_colors | sed -n 1,3p | LC_ALL=C grep -q $'[\x80-\xff]'; then
  e2e_fail "bytes beyond ASCII sent in the C locale"
fi
case $(e2e_screen_colors | sed -n 1p) in
  *$'\x0e'*) ;;  # shift to the line-drawing set (smacs of tmux-256color)
  *) e2e_fail "frame not drawn with the line-drawing set" ;;
esac
e2e_keys q
e2e_wait_gone "GRID PROBE"

# ---- not a terminal --------------------------------------------------------
out=$("$probe" </dev/null 2>&1 | cat; echo "status ${PIPESTATUS[0]}")
e2e_expect_eq "without a terminal" "$out" $'grid_probe: needs a terminal\nstatus 1'

# ---- SIGTERM and SIGHUP end it with the terminal restored ----------------
for sig in TERM:143 HUP:129; do
  name=${sig%%:*}
  status=${sig#*:}
  e2e_start "sig$name" "$work" "$probe"
  e2e_wait "GRID PROBE" || continue
  e2e_keys m
  e2e_wait "ON 1"
  e2e_expect_eq "mouse tracking on" "$(e2e_pane mouse_any_flag)" 1
  pid=$(ps -o pid= --ppid "$(e2e_pane pane_pid)" | tr -d ' ')
  kill -"$name" "$pid"
  e2e_wait "[exited $status]"
  e2e_wait "SHELL BEFORE"
  e2e_expect_eq "SIG$name: alternate screen" "$(e2e_pane alternate_on)" 0
  e2e_expect_eq "SIG$name: cursor shown" "$(e2e_pane cursor_flag)" 1
  e2e_expect_eq "SIG$name: keypad mode" "$(e2e_pane keypad_cursor_flag)" 0
  e2e_expect_eq "SIG$name: mouse tracking" "$(e2e_pane mouse_any_flag)" 0
done

# ---- the terminal goes away -----------------------------------------------
# The pane is killed under the probe; it must end at once, not spin.
E2E_SOCKET="talven-e2e-$$-gone"
e2e_tmux new-session -d -s e2e -x 80 -y 25 \
  "cd $(printf '%q' "$work") && env TERM=$E2E_TERM $(printf '%q' "$probe"); echo \$? > $(printf '%q' "$work/gone.status")"
e2e_wait "GRID PROBE"
pid=$(ps -o pid= --ppid "$(e2e_pane pane_pid)" | tr -d ' ')
[ -n "$pid" ] || pid=$(e2e_pane pane_pid)
e2e_tmux kill-pane -t e2e
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: probe still running after its terminal went away" >&2
  kill -KILL "$pid" 2>/dev/null
  E2E_FAILED=1
fi

e2e_finish
