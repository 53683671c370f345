#!/usr/bin/env bash
# The tree is formatted as .clang-format says. Layouts differ between
# clang-format releases, so the check runs with the release the tree was
# formatted with (14) and says SKIP with any other.
set -u
root=$(cd "${1:-.}" && pwd)
want=14
tool=""
for t in clang-format-$want clang-format; do
  if command -v "$t" >/dev/null 2>&1 &&
     "$t" --version | grep -qE "version $want\."; then
    tool=$t
    break
  fi
done
if [ -z "$tool" ]; then
  echo "SKIP: clang-format $want is not installed"
  exit 0
fi
cd "$root" || exit 1
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find platform shared talven ruvak setup tests bench \
    \( -name '*.cpp' -o -name '*.h' \) -print)
fi
bad=$("$tool" --dry-run "${files[@]}" 2>&1 | grep -oE '^[^:]+:[0-9]+:[0-9]+: warning' |
  cut -d: -f1 | sort -u)
if [ -n "$bad" ]; then
  echo "not formatted (run: $tool -i FILE):"
  echo "$bad"
  exit 1
fi
echo "formatted: ${#files[@]} files"
