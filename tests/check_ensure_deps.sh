#!/usr/bin/env bash
# The dependency check on a machine where some packages are missing, with
# apt-get and sudo replaced by stubs that log their calls and "install" by
# creating what the check looks for: the first run installs only what the
# work at hand lacks, a second run calls no package tool at all.
set -u
src=${1:?source directory}
work=$(mktemp -d "${TMPDIR:-/tmp}/talven-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# Commands the script itself uses, and those of the build (the test tools
# are left out, so they count as missing).
mkdir -p "$work/bin" "$work/stub"
for c in bash id cut cp chmod mkdir touch dirname cmake g++ pkg-config; do
  p=$(command -v "$c") || { echo "SKIP: $c is not installed"; exit 0; }
  ln -s "$p" "$work/bin/$c"
done
cat >"$work/stub/apt-get" <<STUB
#!$work/bin/bash
echo "apt-get \$*" >>"$work/calls"
[ "\$1" = install ] || exit 0
file() { mkdir -p "$work/root/\$(dirname "\$1")"; touch "$work/root/\$1"; }
cmd() { printf '#!/bin/true\\n' >"$work/stub/\$1"; chmod +x "$work/stub/\$1"; }
for p in "\$@"; do
  case \$p in
    libtomlplusplus-dev) file usr/include/toml++/toml.h ;;
    libgtest-dev) file usr/include/gtest/gtest.h ;;
    cups) file usr/sbin/cupsd ;;
    ncurses-term) file usr/share/terminfo/v/vt320 ;;
    tmux | mandoc | groff | python3 | lintian | shellcheck) cmd "\$p" ;;
    ninja-build) cmd ninja ;;
    cups-client) cmd lp ;;
    dpkg-dev) cmd dpkg-shlibdeps ;;
    clang) cp "$work/clang++" "$work/stub/clang++" ;;
    libclang-rt-19-dev) touch "$work/rt/lib/linux/libclang_rt.fuzzer-x86_64.a" ;;
  esac
done
exit 0
STUB
printf '#!%s\n"$@"\n' "$work/bin/bash" >"$work/stub/sudo"
# A clang of a version this machine need not have, without its fuzzer runtime.
cat >"$work/clang++" <<STUB
#!$work/bin/bash
case \$1 in
  -print-resource-dir) echo "$work/rt" ;;
  -dumpversion) echo 19.1.7 ;;
esac
STUB
chmod +x "$work/clang++"
mkdir -p "$work/rt/lib/linux"
chmod +x "$work/stub/apt-get" "$work/stub/sudo"

# WHAT: the installs expected on the first run.
for case in "build:install -y -qq libtomlplusplus-dev" \
            "test:install -y -qq libtomlplusplus-dev tmux ninja-build libgtest-dev clang mandoc groff dpkg-dev python3 cups cups-client lintian ncurses-term shellcheck
install -y -qq libclang-rt-19-dev"; do
  what=${case%%:*}
  want=${case#*:}
  rm -rf "$work/root" "$work/calls" "$work/rt/lib/linux/"* "$work/stub/"{tmux,ninja,mandoc,groff,dpkg-shlibdeps,clang++,python3,lp,lintian,shellcheck}
  mkdir -p "$work/root/usr/include/ncursesw" && touch "$work/root/usr/include/ncursesw/curses.h"
  run() {
    PATH="$work/stub:$work/bin" TALVEN_DEPS_ROOT="$work/root" \
      bash "$src/scripts/ensure_deps.sh" "$what" >/dev/null 2>"$work/err"
  }
  run || fail "$what: first run failed: $(cat "$work/err")"
  got=$(grep '^apt-get install' "$work/calls" 2>/dev/null | sed 's/^apt-get //')
  [ "$got" = "$want" ] || fail "$what: first run: got '$got', want '$want'"
  [ "$(grep -c '^apt-get update' "$work/calls")" = 1 ] ||
    fail "$what: first run: apt-get update not called exactly once"
  : >"$work/calls"
  run || fail "$what: second run failed: $(cat "$work/err")"
  [ ! -s "$work/calls" ] || fail "$what: second run called: $(cat "$work/calls")"
done

# A non-root user without sudo is told what to install, and nothing runs.
if command -v setpriv >/dev/null && [ "$(id -u)" = 0 ]; then
  rm -rf "$work/root" "$work/calls" "$work/stub/sudo"
  chmod 755 "$work"
  # A copy the other account can read, wherever the tree is.
  cp "$src/scripts/ensure_deps.sh" "$work/ensure_deps.sh"
  chmod 644 "$work/ensure_deps.sh"
  out=$(PATH="$work/stub:$work/bin" TALVEN_DEPS_ROOT="$work/root" \
        "$(command -v setpriv)" --reuid=65534 --regid=65534 --clear-groups \
        bash "$work/ensure_deps.sh" build 2>&1) && fail "non-root: succeeded"
  case $out in
    *"as root, run: apt-get install libncurses-dev libtomlplusplus-dev"*) ;;
    *) fail "non-root: message: $out" ;;
  esac
  [ ! -e "$work/calls" ] || fail "non-root: apt-get was called"
fi
[ "$failed" = 0 ] && echo "ensure_deps: ok"
exit "$failed"
