#!/usr/bin/env bash
# Builds the programs if needed, makes the demonstration installation unless
# one exists, and starts the menu shell in it. When the shell ends ([F2]),
# the user is at a prompt in the installation with talven on PATH, where
# "talven" comes back signed on and "exit" ends the demonstration.
#
# The installation is ./demo when its path is short enough for the
# settings (and for the menu entries that run in it); else it is made at a
# short path and ./demo links to it. TALVEN_BIN names a build directory that
# holds the programs already (nothing is then built).
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

step() { printf '\ndemo.sh: %s\n' "$*"; }

if [ -n "${TALVEN_BIN:-}" ]; then
  bin=$(cd "$TALVEN_BIN" && pwd)
else
  step "checking the build tools and libraries"
  scripts/ensure_deps.sh build
  bin=$root/build
  args=()
  if [ ! -f build/CMakeCache.txt ]; then
    command -v ninja >/dev/null && args+=(-G Ninja)
    args+=(-DCMAKE_BUILD_TYPE=Release)
    # The tests are built only where GoogleTest is installed (test.sh
    # installs it); the demonstration does not need them.
    [ -e /usr/include/gtest/gtest.h ] || args+=(-DBUILD_TESTING=OFF)
  fi
  step "configuring the build in build/"
  cmake -S . -B build "${args[@]}" >/dev/null
  step "building talven, ruvak and talven-setup (the first time takes a minute)"
  cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target talven ruvak talven-setup
fi

# The settings hold the system directory in 50 characters (without the
# leading "/"), and an entry runs in it only when it fits in 30.
max_path=31
fits() { [ "${#1}" -le "$max_path" ]; }

if [ -f demo/TALVEN.SET ]; then
  dir=$(cd demo && pwd -P)
  step "using the demonstration installation in $dir"
else
  dir=$root/demo
  if [ -L demo ] || ! fits "$dir"; then
    dir=""
    for candidate in "${HOME:-}/talven-demo" "/tmp/talven-demo-$(id -u)"; do
      [ "$candidate" != /talven-demo ] && fits "$candidate" || continue
      # Only a directory of this user's own (or none) is used.
      if [ -L "$candidate" ] ||
         { [ -e "$candidate" ] && [ ! -O "$candidate" ]; }; then
        continue
      fi
      dir=$candidate
      break
    done
    if [ -z "$dir" ]; then
      echo "demo.sh: no short path found for the demonstration; make one with" >&2
      echo "  build/talven-setup init /SHORT/PATH" >&2
      exit 1
    fi
    step "$root/demo is too long a path for the settings (at most $max_path characters);"
    echo "the demonstration goes to $dir instead, and ./demo links to it."
  fi
  step "writing the demonstration installation"
  if [ -f "$dir/TALVEN.SET" ]; then
    echo "$dir holds an installation already; using it."
  else
    "$bin/talven-setup" init "$dir"
  fi
  if [ "$dir" != "$root/demo" ] && [ ! -e demo ] && [ ! -L demo ]; then
    ln -s "$dir" demo
  fi
fi

cat <<EOF

Sign on as GUEST (no password), ALICE (password ALICE) or ADMIN (password
ADMIN); small letters become capitals. F3 opens the setup hub, from which
the usage report is one key away; F1 signs off.

To leave: sign on, then press F2. You are then at a prompt in
$dir, where
  talven    comes back, still signed on
  exit      ends the demonstration
EOF
if [ -t 0 ] && [ -t 1 ]; then
  printf '\nPress RETURN to start the menu shell. '
  read -r _
fi

cd "$dir"
export PATH=$bin:$PATH
status=0
talven || status=$?
[ "$status" -eq 0 ] || echo "demo.sh: talven ended with status $status"

# The prompt after the shell: bash in the installation, talven on PATH.
rc=$(mktemp "${TMPDIR:-/tmp}/talven-demo-rc.XXXXXX")
cat >"$rc" <<EOF
rm -f $(printf '%q' "$rc")
[ -f ~/.bashrc ] && . ~/.bashrc
PATH=$(printf '%q' "$bin"):\$PATH
PS1='(talven demo) \w\\$ '
echo
echo "demo.sh: back at the prompt. 'talven' comes back, 'exit' ends the demonstration."
EOF
exec bash --rcfile "$rc" -i
