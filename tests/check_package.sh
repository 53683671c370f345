#!/usr/bin/env bash
# The Debian package: built from this tree, it holds the programs, the
# compressed man pages, the example, the documentation, the copyright file
# and the changelog (and the login wrapper where the tree has one, with its
# settings as a conffile and its /etc/shells entry made and removed by the
# maintainer scripts), declares what it depends on, its programs link the
# system's shared libraries, and lintian finds no error or warning in it.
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
usr/bin/talven-login
etc/talven-login.conf
usr/share/doc/talven/README.md
usr/share/doc/talven/changelog.gz
usr/share/doc/talven/copyright
usr/share/doc/talven/example.toml
usr/share/man/man1/ruvak.1.gz
usr/share/man/man1/talven-login.1.gz
usr/share/man/man1/talven-setup.1.gz
usr/share/man/man1/talven.1.gz
usr/share/man/man5/talven.toml.5.gz"
want=$(printf '%s\n' "$want" | sort)
[ "$files" = "$want" ] || fail "files: got
$files
want
$want"

# The settings file is a conffile, every key in it commented out; the
# maintainer scripts add and remove the login shell.
control=$(mktemp -d "${TMPDIR:-/tmp}/talven-ctl.XXXXXX")
dpkg-deb -e "$deb" "$control"
[ "$(cat "$control/conffiles" 2>/dev/null)" = /etc/talven-login.conf ] ||
  fail "conffiles: $(cat "$control/conffiles" 2>/dev/null)"
grep -q 'add-shell /usr/bin/talven-login$' "$control/postinst" 2>/dev/null ||
  fail "postinst does not add the login shell"
grep -q 'remove-shell /usr/bin/talven-login$' "$control/postrm" 2>/dev/null ||
  fail "postrm does not remove the login shell"
rm -rf "$control"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libncursesw6; do
  case ", $depends" in *", $lib "* | *", $lib,"* | *", $lib") ;; *) fail "Depends lacks $lib: $depends" ;; esac
done
[ "$(dpkg-deb -f "$deb" Recommends)" = cups-client ] ||
  fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
x=$(mktemp -d "${TMPDIR:-/tmp}/talven-deb.XXXXXX")
trap 'rm -rf "$x" "$x.lintian"' EXIT
dpkg-deb -x "$deb" "$x"
for p in talven ruvak talven-setup; do
  needed=$(readelf -d "$x/usr/bin/$p" | grep NEEDED)
  for lib in libstdc++.so.6 libncursesw.so.6; do
    case $needed in *"[$lib]"*) ;; *) fail "$p does not link $lib" ;; esac
  done
done
conf=$x/etc/talven-login.conf
keys=$(sed -n 's/^#\([a-z_]*\)=.*/\1/p' "$conf" | sort | tr '\n' ' ')
[ "$keys" = "directory program shell shell_group shell_users " ] ||
  fail "talven-login.conf: commented keys: $keys"
[ -z "$(grep -v -e '^#' -e '^$' "$conf")" ] ||
  fail "talven-login.conf sets something: $(grep -v -e '^#' -e '^$' "$conf")"
for page in "$x"/usr/share/man/man*/*.gz; do
  gzip -t "$page" || fail "$page is not gzip"
done

# lintian, where it is installed: no error, no warning, and none of the
# hardening and stripping notes the build takes care of.
if command -v lintian >/dev/null; then
  # lintian leaves files in TMPDIR: give it one of the test's.
  mkdir "$x.lintian"
  tags=$(TMPDIR=$x.lintian lintian --pedantic -I "$deb" 2>/dev/null | grep -E '^[EWI]: ')
  rm -rf "$x.lintian"
  bad=$(printf '%s\n' "$tags" | grep -E '^[EW]: |hardening-|unneeded-section')
  [ -z "$bad" ] || fail "lintian:
$bad"
  printf '%s\n' "$tags" | grep -q . && echo "lintian notes: $tags"
else
  echo "lintian is not installed: not run"
fi
"$x/usr/bin/talven-setup" --version | grep -qx 'talven-setup [0-9.]*' ||
  fail "the packaged talven-setup does not print its version"
[ "$failed" = 0 ] && echo "package: ok ($(basename "$deb"))"
exit "$failed"
