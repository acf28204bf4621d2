#!/usr/bin/env bash
# Every C and C++ source in the project's one format (.clang-format at the
# top). scripts/format.sh puts a file right.
set -euo pipefail
cd "$(dirname "$0")/../.."
mapfile -t files < <(bash scripts/format.sh --list)
clang-format --dry-run -Werror "${files[@]}"
echo "${#files[@]} files in format"
