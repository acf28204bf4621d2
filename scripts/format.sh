#!/usr/bin/env bash
# Formats the C and C++ sources with .clang-format; --list only names them.
# The walls fixture keeps its odd spellings on purpose.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find . -path './build*' -prune -o -path './.git' -prune -o -name node_modules -prune \
  -o -path ./tests/walls/fixture -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print | sort)
if [ "${1:-}" = --list ]; then
  printf '%s\n' "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
