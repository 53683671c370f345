#!/usr/bin/env bash
# The manual pages: no warning from mandoc's lint or from groff (in the C
# locale and in UTF-8), plain ASCII sources, the sections a reader looks
# for, and names, options and the CSV header never split across lines.
set -u
src=${1:?source directory}
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
have() { command -v "$1" >/dev/null; }
have mandoc || echo "SKIP: mandoc is not installed (lint not run)"
have groff || echo "SKIP: groff is not installed (rendering not checked)"

for page in "$src"/man/*.[1-8]; do
  name=$(basename "$page")
  if have mandoc; then
    out=$(mandoc -Tlint "$page" 2>&1) || [ -z "$out" ] || true
    [ -z "$out" ] || fail "$name: mandoc -Tlint: $out"
  fi
  if have groff; then
    for loc in C C.UTF-8; do
      out=$(LANG=$loc LC_ALL=$loc groff -ww -z -man "$page" 2>&1)
      [ -z "$out" ] || fail "$name: groff ($loc): $out"
    done
    # Narrow lines make every possible break show.
    for width in 38 52 66; do
      # A line may end in a hyphen only where the source has a word with a
      # plain hyphen (prose such as sub-menu); names and options never.
      split=$(LANG=C LC_ALL=C groff -Tascii -man -rLL=${width}n "$page" 2>/dev/null |
              sed 's/.\x08//g' |
              awk '{ if (prev != "") { split($1, w, /[^A-Za-z]/); print prev "-" w[1] }
                     prev = "" }
                   /[A-Za-z]-$/ { n = split($NF, p, /[^A-Za-z-]/); prev = substr(p[n], 1, length(p[n]) - 1)
                                  sub(/.*-/, "", prev) }')
      for word in $split; do
        if ! grep -q -- "$word" "$page" ||
           [[ $word =~ ^(talven|TALVEN|Startup|show|setup|login)- ]]; then
          fail "$name: \"$word\" split at ${width} columns"
        fi
      done
    done
  fi
  if LC_ALL=C grep -nq '[^ -~]' "$page"; then
    fail "$name: bytes outside ASCII: $(LC_ALL=C grep -n '[^ -~]' "$page" | head -3)"
  fi
  case $name in
    *.1) sections="NAME|SYNOPSIS|DESCRIPTION|EXIT STATUS|ENVIRONMENT|FILES|SEE ALSO" ;;
    *) sections="NAME|DESCRIPTION|FILES|SEE ALSO" ;;
  esac
  IFS='|' read -r -a want <<<"$sections"
  for s in "${want[@]}"; do
    grep -qx "\.SH \"\?$s\"\?" "$page" || fail "$name: no $s section"
  done
done
[ "$failed" = 0 ] && echo "man pages: ok"
exit "$failed"
