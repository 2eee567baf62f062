#!/usr/bin/env bash
# Fails when a C++ file differs from .clang-format; `clang-format -i` on the files it names
# mends them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' \
  'bench/*.h')
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/corvane-format.$$; then
  grep -E ': (error|warning):' /tmp/corvane-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /' >&2
  rm -f /tmp/corvane-format.$$
  exit 1
fi
rm -f /tmp/corvane-format.$$
echo "formatting: ${#files[@]} files as .clang-format says"
