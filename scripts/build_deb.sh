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
# Debian's compiler and linker flags (hardening: fortified calls, stack
# protector, read-only relocations bound at start), from dpkg-buildflags.
flags=()
if command -v dpkg-buildflags >/dev/null; then
  export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
  flags=(-DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
         -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)")
else
  echo "build_deb.sh: dpkg-buildflags not found (dpkg-dev); building without Debian's flags" >&2
fi
# The maintainer: TALVEN_PACKAGE_MAINTAINER, else DEBFULLNAME and DEBEMAIL as
# Debian's tools take them, else the build's default.
maintainer=${TALVEN_PACKAGE_MAINTAINER:-}
if [ -z "$maintainer" ] && [ -n "${DEBEMAIL:-}" ]; then
  case $DEBEMAIL in
    *'<'*) maintainer=$DEBEMAIL ;;
    *) maintainer="${DEBFULLNAME:-talven maintainers} <$DEBEMAIL>" ;;
  esac
fi
[ -z "$maintainer" ] || flags+=(-DTALVEN_PACKAGE_MAINTAINER="$maintainer")
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DTALVEN_SYSTEM_LIBS=ON -DCMAKE_INSTALL_PREFIX=/usr \
  "${flags[@]}" >/dev/null
cmake --build "$build" -j "${TALVEN_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}" >/dev/null
(cd "$build" && rm -f ./*.deb && cpack -G DEB >/dev/null)
ls "$build"/*.deb
