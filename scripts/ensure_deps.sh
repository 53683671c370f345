#!/usr/bin/env bash
# Installs with apt-get what a fresh machine lacks for building and testing.
set -euo pipefail
missing=()
have_header() { [ -e "/usr/include/$1" ]; }
command -v cmake >/dev/null || missing+=(cmake)
command -v g++ >/dev/null || missing+=(g++)
command -v pkg-config >/dev/null || missing+=(pkg-config)
command -v tmux >/dev/null || missing+=(tmux)
command -v ninja >/dev/null || missing+=(ninja-build)
have_header ncursesw/curses.h || have_header curses.h || missing+=(libncurses-dev)
have_header gtest/gtest.h || missing+=(libgtest-dev)
have_header toml++/toml.hpp || missing+=(libtomlplusplus-dev)
command -v cupsd >/dev/null || missing+=(cups)
command -v lp >/dev/null || missing+=(cups-client)
command -v python3 >/dev/null || missing+=(python3)
command -v clang++ >/dev/null || missing+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || missing+=(libclang-rt-14-dev)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq || true
  $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
