#!/usr/bin/env bash
# Configuring without toml++ fails at once and names the Debian package to
# install, instead of building a setup program that cannot read any
# configuration. toml++ is hidden from pkg-config for the try.
set -u
src=${1:?source directory}
work=$(mktemp -d "${TMPDIR:-/tmp}/talven-configure.XXXXXX")
trap 'rm -rf "$work"' EXIT
out=$(PKG_CONFIG_LIBDIR=$work/none cmake -S "$src" -B "$work/build" \
        -DBUILD_TESTING=OFF 2>&1)
status=$?
if [ "$status" -eq 0 ]; then
  echo "FAIL: configured without toml++" >&2
  exit 1
fi
case $out in
  *"install the Debian packages libtomlplusplus-dev"*) echo "configure: ok" ;;
  *) echo "FAIL: the message names no package: $out" >&2; exit 1 ;;
esac
