// The shipped example configuration, setup/example.toml, built into the
// program for "talven-setup init"; a test checks that the two agree.
#include "setup/demo.h"

namespace setup {

// Holds the whole example as one raw string, which ExampleConfigFor copies line by line with the
// system directory put in. The literal needs its TOML delimiter, because the batch files contain a
// closing parenthesis followed by a double quote, which would end a plain raw string early.
// Backslashes stay as written, so the \n in the printf lines reaches the shell as two characters.
// ExampleConfigFor compares whole lines, so the lines that set system_directory and directory to
// "srv/talven" must keep exactly this spacing and carry no trailing comment, or they keep the old
// directory.
const char kExampleConfig[] = R"TOML(# Talven demonstration installation.
#
# This file describes everything the menu shell (talven) and the usage
# report (ruvak) read: the settings, the main menu, the sub-menus, the users,
# the logo and the batch files of "Startup-Sequence" entries. Build it with
#
#   talven-setup build example.toml /srv/talven
#
# "talven-setup init DIR" builds this same file for DIR, with the system
# directory (and the entries that run in it) put in for DIR. The format is
# described in talven.toml(5).
#
# The passwords below are the demonstration's own: change them before the
# installation is used by anyone else. This file holds them in plain text,
# so keep it readable by its owner only (chmod 600).

[settings]
system_title = "Talven Demonstration System"
system_drive = "C"
# Where the configuration files and the usage log lie, without the leading
# "/"; at most 50 characters. Leave it out and build names its DIR.
system_directory = "srv/talven"
# Asked before [F3] hands over to setup, and before [F2] leaves to the
# prompt; empty: not asked.
setup_password = ""
dos_password = ""
# A command line run when a user leaves to the prompt with [F2].
dos_exit_command = ""
# 1: users sign on with name and password; 0: by name only.
sign_on_security = 1
# 1: every program run is written to TALVEN.LOG.
logging = 1
mouse = 1
# Minutes and seconds without a key before the screen blanks; "00:00" never.
screen_blank_delay = "05:00"
# Wrong passwords after which a prompt gives up; 0 never gives up.
password_attempts = 3
# 1: a sub-menu in which the user sees one entry runs it at once.
auto_run = 0
# 0: a letter opens its entry at once; 1: it only moves the bar.
letter_select = 1
key_click = 1
key_click_frequency = 440
error_tone = 1
error_tone_frequency = 220
reserved = "       "

# PC colour numbers: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
# 6 brown, 7 light grey, 8-15 their bright forms; add 16 to blink.
[settings.colors]
title = 14
text = 7
frame = 11
bar_background = 3
bar_foreground = 15
background = 1
border = 0

# The main menu, in order. Each entry opens the sub-menu with its number
# and is shown to the users whose access number is in its list ("all" for
# every number from 0 to 119).

[[main_menu]]
title = "Everyday Tools"
sub_menu = 0
access = [0, 1, 2, 3]

[[main_menu]]
title = "Files"
sub_menu = 1
access = [2, 3]

[[main_menu]]
title = "Administration"
sub_menu = 2
access = [3]

# The sub-menus. An entry runs its command in its directory (below the
# root, at most 30 characters; empty: the root). A command of
# "Startup-Sequence" and three characters runs the batch file START and
# those characters .BAT from the system directory; "&" at the end asks for
# parameters to append, ",A" for a diskette in drive A.

[[sub_menu]]
number = 0

[[sub_menu.entry]]
title = "Calendar"
access = [0, 1, 2, 3]
directory = "srv/talven"
command = "Startup-Sequence001"

[[sub_menu.entry]]
title = "Date and Time"
access = [0, 1, 2, 3]
directory = "srv/talven"
command = "Startup-Sequence002"

[[sub_menu.entry]]
title = "Disk Usage"
access = [0, 1, 2, 3]
directory = "srv/talven"
command = "Startup-Sequence003"

[[sub_menu]]
number = 1

[[sub_menu.entry]]
title = "List the System Directory"
access = [2, 3]
directory = "srv/talven"
command = "Startup-Sequence004"

[[sub_menu.entry]]
title = "View a File, e.g. LOGO.TXT"
access = [2, 3]
directory = "srv/talven"
command = "less &"

[[sub_menu]]
number = 2

[[sub_menu.entry]]
title = "Usage Log Records"
access = [3]
directory = "srv/talven"
command = "Startup-Sequence005"

[[sub_menu.entry]]
title = "All File Systems"
access = [3]
directory = "srv/talven"
command = "Startup-Sequence006"

# The users: a name and a password of capitals, digits, blanks and
# punctuation (what the prompt takes), and an access number (0-255).

[[user]]
name = "GUEST"
password = ""
access_number = 1

[[user]]
name = "ALICE"
password = "ALICE"
access_number = 2

[[user]]
name = "ADMIN"
password = "ADMIN"
access_number = 3

# Shown below the frame before anyone signs on: up to 15 lines of up to 72
# characters.
[logo]
text = '''


           _____      _      _      __     __  _____   _   _
          |_   _|    / \    | |     \ \   / / | ____| | \ | |
            | |     / _ \   | |      \ \ / /  |  _|   |  \| |
            | |    / ___ \  | |___    \ V /   | |___  | |\  |
            |_|   /_/   \_\ |_____|    \_/    |_____| |_| \_|

                       D E M O N S T R A T I O N

                   Sign on as GUEST, ALICE or ADMIN.
'''

# The batch files of the "Startup-Sequence" entries, run as /bin/sh FILE
# with the entry's directory current.

[[batch_file]]
name = "START001.BAT"
text = '''
# Talven demonstration: a calendar of three months.
cal -3 2>/dev/null || cal
printf '\nPress RETURN to return to the menu'; read x
'''

[[batch_file]]
name = "START002.BAT"
text = '''
# Talven demonstration: the date and time.
date
printf '\nPress RETURN to return to the menu'; read x
'''

[[batch_file]]
name = "START003.BAT"
text = '''
# Talven demonstration: disk usage of the system directory.
cd "$(dirname "$0")" && df -h .
printf '\nPress RETURN to return to the menu'; read x
'''

[[batch_file]]
name = "START004.BAT"
text = '''
# Talven demonstration: the files of the system directory.
cd "$(dirname "$0")" && ls -l
printf '\nPress RETURN to return to the menu'; read x
'''

[[batch_file]]
name = "START005.BAT"
text = '''
# Talven demonstration: the usage log as comma-separated values.
cd "$(dirname "$0")" && ./SETUP.EXE log . --csv
printf '\nPress RETURN to return to the menu'; read x
'''

[[batch_file]]
name = "START006.BAT"
text = '''
# Talven demonstration: disk usage of all file systems.
df -h
printf '\nPress RETURN to return to the menu'; read x
'''
)TOML";

}  // namespace setup
