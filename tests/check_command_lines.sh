#!/usr/bin/env bash
# The programs' own options: --version and --help print to standard output
# and end with status 0; talven and ruvak ignore any other argument (as a
# login shell, talven may be given some); talven-login refuses a settings
# file it cannot read.
set -u
bin=${1:?build directory}
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
version=$(sed -n 's/^project(talven VERSION \([0-9.]*\).*/\1/p' "${2:?source directory}/CMakeLists.txt")
for p in talven ruvak talven-setup talven-login; do
  out=$("$bin/$p" --version </dev/null 2>&1) || fail "$p --version: status $?"
  [ "$out" = "$p $version" ] || fail "$p --version: '$out'"
  out=$("$bin/$p" --help </dev/null 2>/dev/null) || fail "$p --help: status $?"
  case $out in "usage: $p"*) ;; *) fail "$p --help: '$out'" ;; esac
done
out=$("$bin/talven" -c 'ls' </dev/null 2>&1)
[ "$?" = 1 ] && [ "$out" = "talven: needs a terminal" ] ||
  fail "talven with arguments: '$out'"
out=$("$bin/ruvak" --bogus </dev/null 2>/dev/null)
case $out in *"start this program from the setup program"*) ;; *) fail "ruvak with arguments: '$out'" ;; esac
missing=$(mktemp -u "${TMPDIR:-/tmp}/talven-no-conf.XXXXXX")
out=$("$bin/talven-login" --config "$missing" </dev/null 2>&1)
[ "$?" = 1 ] && [ "$out" = "talven-login: cannot read the settings file $missing" ] ||
  fail "talven-login --config with no such file: '$out'"
[ "$failed" = 0 ] && echo "command lines: ok"
exit "$failed"
