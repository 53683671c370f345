# A small installation for the menu shell's end-to-end tests, written with
# talven-setup build. Source it after lib.sh; shell_install DIR writes the
# installation into DIR (a short absolute path) with the user ALICE
# (access 3, password SECRET) and BOB (access 9, no password); a second
# argument is the DOS exit command.
set -u

shell_install() {
  local dir=$1 exit_command=${2:-}
  local sys=${dir#/}
  mkdir -p "$dir/work"
  : >"$dir/talven.toml"
  chmod 600 "$dir/talven.toml"
  cat >"$dir/talven.toml" <<TOML
[settings]
system_title = "E2E TEST SYSTEM"
system_drive = "C"
system_directory = "$sys"
setup_password = ""
dos_password = ""
dos_exit_command = "$exit_command"
sign_on_security = 1
logging = 1
mouse = 0
screen_blank_delay = "00:00"
password_attempts = 3
auto_run = 0
letter_select = 1
key_click = 0
key_click_frequency = 440
error_tone = 0
error_tone_frequency = 220
reserved = "       "

[settings.colors]
title = 14
text = 7
frame = 11
bar_background = 3
bar_foreground = 15
background = 1
border = 0

[[main_menu]]
title = "Office"
sub_menu = 0
access = [3, 9]

[[main_menu]]
title = "Secret Games"
sub_menu = 1
access = [9]

[[main_menu]]
title = "Tools"
sub_menu = 2
access = [3, 9]

[[sub_menu]]
number = 0

[[sub_menu.entry]]
title = "Write Marker"
access = [3, 9]
directory = "$sys/work"
command = "echo ran >MARKER.TXT"

[[sub_menu.entry]]
title = "Touch A File"
access = [3, 9]
directory = "$sys/work"
command = "touch &"

[[sub_menu]]
number = 1

[[sub_menu.entry]]
title = "Chess"
access = [9]
command = "true"

[[sub_menu]]
number = 2

[[sub_menu.entry]]
title = "Backup"
access = [3]
command = "true"

[[user]]
name = "ALICE"
password = "SECRET"
access_number = 3

[[user]]
name = "BOB"
password = ""
access_number = 9

[logo]
text = '''
THE E2E LOGO
'''
TOML
  "$TALVEN_BIN/talven-setup" build "$dir/talven.toml" "$dir" >/dev/null ||
    { echo "FAIL: talven-setup build" >&2; exit 1; }
}

# The usage log as one line per record, zero bytes shown as blanks.
shell_log() { tr '\0' ' ' <"$1/TALVEN.LOG" | fold -w 76; echo; }

# Signs ALICE on at the name prompt.
shell_sign_on_alice() {
  e2e_wait "USER NAME:"
  e2e_text "alice"
  e2e_keys Enter
  e2e_wait "PASSWORD:"
  e2e_text "SECRET"
  e2e_keys Enter
  e2e_wait "Main Menu"
}
