#!/usr/bin/env bash
# Checks every shell script of the tree with shellcheck: the bash scripts
# (*.sh, the sourced test libraries among them) and the login wrapper, a
# /bin/sh script. Fails on any finding; ends with 77 (skipped) when the
# tool is not installed.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

if ! command -v shellcheck >/dev/null 2>&1; then
  echo "check_shell: shellcheck is not installed; skipped" >&2
  exit 77
fi

mapfile -t scripts < <(
  find . -path ./.git -prune -o -path './build*' -prune -o \
    -name '*.sh' -type f -print | sort
)
status=0
# Errors, warnings and notes; suggestions of style are left out.
shellcheck -f gcc -S info -s bash "${scripts[@]}" || status=1
shellcheck -f gcc -S info -s sh login/talven-login.in || status=1
if [ "$status" -eq 0 ]; then
  echo "check_shell: $((${#scripts[@]} + 1)) scripts, no findings"
fi
exit "$status"
