#!/usr/bin/env bash
# demo.sh from a clone whose path is too long for the settings: the
# installation goes to a short path (said so, and ./demo links to it), the
# shell starts, "View a File" shows a file named in small letters, and after
# [F2] the user is at a prompt where "talven" comes back signed on.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

work=$(e2e_workdir)
clone=$work/a-clone-of-the-project-at-a-rather-long-path/talven
mkdir -p "$clone"
cp "$TALVEN_SOURCE_DIR/demo.sh" "$clone/"
# A home of a short path, removed with the rest.
home=$(mktemp -d /tmp/tvd.XXXXXX)
echo "$home" >>"$E2E_LIST"
short=$home/talven-demo

e2e_start demo "$clone" env HOME="$home" TALVEN_BIN="$TALVEN_BIN" SHELL=/bin/bash \
  bash "$clone/demo.sh"
e2e_wait "Press RETURN to start the menu shell." 20 || e2e_finish
e2e_wait "the demonstration goes to $short instead"
e2e_wait "talven    comes back, still signed on"
e2e_expect_eq "./demo links to the installation" "$(readlink "$clone/demo")" "$short"
[ -f "$short/TALVEN.SET" ] || e2e_fail "no installation in $short"
e2e_keys Enter

e2e_wait "USER NAME:"
e2e_text "alice"
e2e_keys Enter
e2e_wait "PASSWORD:"
e2e_text "alice"
e2e_keys Enter
e2e_wait "Main Menu"

# Files, View a File: the name arrives in capitals and is found anyway; a
# name that matches nothing is said so, and waits.
e2e_wait "B) Files"
# The shell drops keys typed before its menu waits for them.
sleep 0.3
e2e_keys Home Down Enter
e2e_wait "B) View a File"
sleep 0.3
e2e_keys End Enter
e2e_wait "Please enter additional parameters"
e2e_text "talven.toml"
e2e_keys Enter
e2e_wait "# Talven demonstration installation."
e2e_keys q
e2e_wait "Main Menu"
e2e_wait "B) Files"
sleep 0.3
e2e_keys Home Down Enter
e2e_wait "B) View a File"
sleep 0.3
e2e_keys End Enter
e2e_wait "Please enter additional parameters"
e2e_text "nosuch.txt"
e2e_keys Enter
e2e_wait "No readable file NOSUCH.TXT in $short"
e2e_wait "Press RETURN to return to the menu"
e2e_keys Enter
e2e_wait "Main Menu"

# [F2]: the prompt, in the installation, with the way back.
e2e_keys F2
e2e_wait "(talven demo) "
e2e_wait "'talven' comes back"
e2e_text "pwd"
e2e_keys Enter
e2e_wait "$short"
e2e_text "talven"
e2e_keys Enter
e2e_wait "Main Menu"
e2e_wait "USERNAME: ALICE"
e2e_keys F2
e2e_wait "(talven demo) "
e2e_text "exit"
e2e_keys Enter
e2e_wait "[exited 0]"
e2e_finish
