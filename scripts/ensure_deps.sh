#!/usr/bin/env bash
# Installs with apt-get what this machine lacks for the work at hand:
#   scripts/ensure_deps.sh build   the tools and libraries the programs need
#   scripts/ensure_deps.sh test    those and what the tests need (the default)
# Each need is a Debian package and a check for a file or command that the
# package really ships; apt-get runs only when a check fails, and then only
# for the packages that are missing.
set -euo pipefail

what=${1:-test}
case $what in
  build | test) ;;
  *)
    echo "usage: scripts/ensure_deps.sh [build|test]" >&2
    exit 2
    ;;
esac
# The root of the file checks (a test points it elsewhere).
root=${TALVEN_DEPS_ROOT:-}

# PACKAGE CHECK: "cmd:NAME" is a command on PATH, "h:PATH" a header under
# /usr/include, "f:PATH" a file (alternatives separated by "|").
build_needs=(
  "cmake cmd:cmake"
  "g++ cmd:g++"
  "pkg-config cmd:pkg-config"
  "libncurses-dev h:ncursesw/curses.h"
  "libtomlplusplus-dev h:toml++/toml.h|toml++/toml.hpp"
)
test_needs=(
  "tmux cmd:tmux"
  "ninja-build cmd:ninja"
  "libgtest-dev h:gtest/gtest.h"
  "clang cmd:clang++"
  "mandoc cmd:mandoc"
  "groff cmd:groff"
  "dpkg-dev cmd:dpkg-shlibdeps"
  "python3 cmd:python3"
  "cups f:/usr/sbin/cupsd"
  "cups-client cmd:lp"
  "lintian cmd:lintian"
  "ncurses-term f:/usr/share/terminfo/v/vt320"
  "shellcheck cmd:shellcheck"
)

satisfied() {
  local check=$1 alt
  IFS='|' read -r -a alts <<<"${check#*:}"
  for alt in "${alts[@]}"; do
    case $check in
      cmd:*) command -v "$alt" >/dev/null 2>&1 && return 0 ;;
      h:*) [ -e "$root/usr/include/$alt" ] && return 0 ;;
      f:*) [ -e "$root$alt" ] && return 0 ;;
    esac
  done
  return 1
}

# The fuzzer runtime belongs to the installed clang: libclang-rt-N-dev on
# current Debian, part of the versioned clang package on older ones.
fuzzer_runtime_missing() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local dir
  dir=$(clang++ -print-resource-dir 2>/dev/null) || return 1
  [ -n "$dir" ] || return 1
  compgen -G "$dir/lib/*/libclang_rt.fuzzer*.a" >/dev/null && return 1
  local major
  major=$(clang++ -dumpversion 2>/dev/null | cut -d. -f1)
  [ -n "$major" ] || return 1
  echo "libclang-rt-${major}-dev"
}

updated=0
apt_install() {
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "ensure_deps: missing packages: $*" >&2
      echo "ensure_deps: as root, run: apt-get install $*" >&2
      exit 1
    fi
    sudo=sudo
  fi
  echo "ensure_deps: installing $*"
  export DEBIAN_FRONTEND=noninteractive
  if [ "$updated" -eq 0 ]; then
    $sudo apt-get update -qq || true
    updated=1
  fi
  if ! $sudo apt-get install -y -qq "$@" >/dev/null; then
    echo "ensure_deps: apt-get could not install: $*" >&2
    exit 1
  fi
}

needs=("${build_needs[@]}")
[ "$what" = test ] && needs+=("${test_needs[@]}")
missing=()
for need in "${needs[@]}"; do
  satisfied "${need#* }" || missing+=("${need%% *}")
done
[ ${#missing[@]} -eq 0 ] || apt_install "${missing[@]}"

if [ "$what" = test ] && runtime=$(fuzzer_runtime_missing); then
  apt_install "$runtime"
fi
exit 0
