#!/usr/bin/env bash
# The walls check on a small tree that tries each wall once: it must fail and
# name exactly the expected includes. Then the project's own tree must pass.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
walls=$here/../../cmake/Walls.cmake
cmake=${CMAKE_COMMAND:-cmake}

out=$("$cmake" -DROOT="$here/fixture" -P "$walls" 2>&1)
if [ $? -eq 0 ]; then
  echo "the fixture passed the walls check"; exit 1
fi
got=$(printf '%s\n' "$out" | sed -n 's/^    \([^ ].*\)$/\1/p' | sort)
if ! diff <(sort "$here/expected.txt") <(printf '%s\n' "$got"); then
  echo "the faults found differ from expected.txt (< expected, > found)"; exit 1
fi

"$cmake" -DROOT="$here/../.." -P "$walls" || exit 1
echo "walls hold"
