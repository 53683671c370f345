#!/usr/bin/env bash
# Builds if needed, makes the demonstration installation in ./demo unless one
# exists, and starts the menu shell in it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure_deps.sh
generator=()
command -v ninja >/dev/null && [ ! -f build/CMakeCache.txt ] && generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
if [ ! -f demo/TALVEN.SET ]; then
  build/talven-setup init demo
fi
cd demo
exec ../build/talven
