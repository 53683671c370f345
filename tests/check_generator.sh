#!/usr/bin/env bash
# The documented build (configure, then build the default target) with the
# CMake generator that is not the one of the tree under test: Unix Makefiles
# beside Ninja, so that a rule that only one of them forgives fails here.
# Programs only, in a scratch directory.
set -u
src=${1:?source directory}
own=${2:?generator of this build}
case $own in
  Ninja*) other="Unix Makefiles"; tool="make" ;;
  *) other=Ninja; tool=ninja ;;
esac
command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
work=$(mktemp -d "${TMPDIR:-/tmp}/talven-gen.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! cmake -S "$src" -B "$work/build" -G "$other" -DCMAKE_BUILD_TYPE=Release \
       -DBUILD_TESTING=OFF >"$work/log" 2>&1 ||
   ! cmake --build "$work/build" -j 4 >>"$work/log" 2>&1; then
  tail -n 30 "$work/log" >&2
  echo "FAIL: the build with $other failed" >&2
  exit 1
fi
for p in talven ruvak talven-setup talven-login; do
  [ -x "$work/build/$p" ] || { echo "FAIL: $other built no $p" >&2; exit 1; }
done
echo "generator: ok ($other)"
