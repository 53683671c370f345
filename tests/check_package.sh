#!/usr/bin/env bash
# The Debian package: built from this tree, it holds the programs, the man
# pages, the example and the documentation (and the login wrapper where the
# tree has one), declares what it depends on, and its programs link the
# system's shared libraries.
set -u
src=${1:?source directory}
out=${2:?build directory for the package}
for c in cpack dpkg-deb readelf; do
  command -v "$c" >/dev/null || { echo "SKIP: $c is not installed"; exit 0; }
done
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
# A few jobs, since the other tests run meanwhile.
deb=$(TALVEN_BUILD_JOBS=4 "$src/scripts/build_deb.sh" "$out" 2>"$out.log" | tail -n 1) ||
  { cat "$out.log" >&2; echo "FAIL: the package was not built" >&2; exit 1; }
[ -f "$deb" ] || { echo "FAIL: no package at '$deb'" >&2; exit 1; }

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort)
want="usr/bin/ruvak
usr/bin/talven
usr/bin/talven-setup
usr/share/doc/talven/README.md
usr/share/doc/talven/example.toml
usr/share/man/man1/ruvak.1
usr/share/man/man1/talven-setup.1
usr/share/man/man1/talven.1
usr/share/man/man5/talven.toml.5"
# The login wrapper, where the tree has it: its program and its page.
login=""
if [ -e "$src/man/talven-login.1" ]; then
  login=$(printf '%s\n' "$files" | grep -E '^usr/s?bin/talven-login$|^usr/share/man/man[18]/talven-login\.[18]$')
  [ "$(printf '%s\n' "$login" | grep -c .)" = 2 ] ||
    fail "the login wrapper or its page is missing: $(printf '%s\n' "$files" | tr '\n' ' ')"
fi
got=$(printf '%s\n' "$files" | grep -vxF -e "${login:-/}" | sort)
want=$(printf '%s\n' "$want" | sort)
[ "$got" = "$want" ] || fail "files: got
$got
want
$want"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libncursesw6; do
  case ", $depends" in *", $lib "* | *", $lib,"* | *", $lib") ;; *) fail "Depends lacks $lib: $depends" ;; esac
done
[ "$(dpkg-deb -f "$deb" Recommends)" = cups-client ] ||
  fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
x=$(mktemp -d "${TMPDIR:-/tmp}/talven-deb.XXXXXX")
trap 'rm -rf "$x"' EXIT
dpkg-deb -x "$deb" "$x"
for p in talven ruvak talven-setup; do
  needed=$(readelf -d "$x/usr/bin/$p" | grep NEEDED)
  for lib in libstdc++.so.6 libncursesw.so.6; do
    case $needed in *"[$lib]"*) ;; *) fail "$p does not link $lib" ;; esac
  done
done
"$x/usr/bin/talven-setup" --version | grep -qx 'talven-setup [0-9.]*' ||
  fail "the packaged talven-setup does not print its version"
[ "$failed" = 0 ] && echo "package: ok ($(basename "$deb"))"
exit "$failed"
