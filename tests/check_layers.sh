#!/usr/bin/env bash
# Fails when terminal or process calls appear outside platform/.
set -u
root=${1:-.}
hits=$(grep -rnE '#include[[:space:]]*[<"](n?curses[w]?|ncursesw/[a-z]+|curses|term)\.h|#include[[:space:]]*<sys/ioctl\.h>|\bfork[[:space:]]*\(|\bexec(l|lp|le|v|vp|ve)[[:space:]]*\(' \
  "$root/shared" "$root/talven" "$root/ruvak" "$root/setup" 2>/dev/null)
if [ -n "$hits" ]; then
  echo "terminal or process calls outside platform/:"
  echo "$hits"
  exit 1
fi
echo "layers ok"
