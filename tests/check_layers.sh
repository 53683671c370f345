#!/usr/bin/env bash
# The build keeps the layers: in a copy of the tree, each planted fault (an
# include of a layer above or beside, a relative include, a header or a call
# that only platform/ may use) must make its build step fail with a message
# that names it, and the same step must pass on the clean copy.
set -u
# The cases name Ninja's targets: single objects and the check stamps.
if ! command -v ninja >/dev/null; then
  echo "SKIP: ninja is not installed (scripts/ensure_deps.sh installs it)"
  exit 0
fi
root=$(cd "${1:-.}" && pwd)
work=$(mktemp -d /tmp/talven-layers.XXXXXX)
trap 'rm -rf "$work"' EXIT

src=$work/tree
mkdir "$src"
tar -C "$root" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$src" -xf -
out=$work/build
if ! cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    >"$work/configure.log" 2>&1; then
  cat "$work/configure.log"
  echo "FAIL: the copy of the tree does not configure"
  exit 1
fi

# file | line planted at its top | build target | words the failure must show
cases=(
  'ruvak/report_menu.cpp|#include "talven/shell.h"|CMakeFiles/ruvak_logic.dir/ruvak/report_menu.cpp.o|talven/shell.h'
  'setup/text.cpp|#include "ruvak/report.h"|CMakeFiles/setup_logic.dir/setup/text.cpp.o|ruvak/report.h'
  'shared/dos.cpp|#include "talven/shell.h"|CMakeFiles/shared.dir/shared/dos.cpp.o|talven/shell.h'
  'talven/leave.cpp|#include "platform/script.h"|CMakeFiles/talven_logic.dir/talven/leave.cpp.o|platform/script.h'
  'shared/dos.cpp|#include "../talven/shell.h"|layer_checks/shared.headers|relative include of ../talven/shell.h'
  'shared/dos.cpp|#include <termios.h>|layer_checks/shared.headers|includes <termios.h>'
  'ruvak/elapsed.h|#include <sys/wait.h>|layer_checks/ruvak_logic.headers|includes <sys/wait.h>'
  'talven/shell_common.cpp|#include <filesystem>|layer_checks/talven_logic.headers|includes <filesystem>'
  'shared/dos.cpp|#include <cstdlib>\nint PlantedCall() { return std::system("true"); }|layer_checks/shared.calls|calls system()'
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r file plant target words <<<"$entry"
  build() { cmake --build "$out" --target "$target" -j 4 >"$work/build.log" 2>&1; }
  if ! build; then
    cat "$work/build.log"
    echo "FAIL: $target does not build in the clean copy"
    failures=$((failures + 1))
    continue
  fi
  cp "$src/$file" "$work/saved"
  { printf '%b\n' "$plant"; cat "$work/saved"; } >"$src/$file"
  if build; then
    echo "FAIL: $file with '$plant' still builds $target"
    failures=$((failures + 1))
  elif ! grep -qF -- "$words" "$work/build.log"; then
    cat "$work/build.log"
    echo "FAIL: $file with '$plant': the failure does not name '$words'"
    failures=$((failures + 1))
  else
    echo "ok: $file with '$plant' stops $target"
  fi
  cp "$work/saved" "$src/$file"
done
[ "$failures" -eq 0 ] || exit 1
echo "layers ok"
