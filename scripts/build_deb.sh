#!/usr/bin/env bash
# Builds the Debian package in build-deb: the programs linked against the
# system's shared libraries, installed under /usr, dependencies found by
# dpkg-shlibdeps. Prints the path of the .deb.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-deb}
case $build in /*) ;; *) build=$PWD/$build ;; esac
generator=()
command -v ninja >/dev/null && [ ! -f "$build/CMakeCache.txt" ] && generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DTALVEN_SYSTEM_LIBS=ON -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j "${TALVEN_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}" >/dev/null
(cd "$build" && rm -f ./*.deb && cpack -G DEB >/dev/null)
ls "$build"/*.deb
