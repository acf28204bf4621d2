#!/usr/bin/env bash
# Runs ctest with the given arguments; when some checks fail, the last lines
# each printed are repeated after ctest's summary, so that the end of a long
# log still says why. ctest_reasons.sh BUILD_DIR [CTEST ARGS...]
set -uo pipefail
build=$1
shift
ctest "$@"
status=$?
log=$build/Testing/Temporary/LastTest.log
if [ "$status" -ne 0 ] && [ -f "$log" ]; then
  awk '
    / Test: / { name = $3; n = 0; passed = 0 }
    /^Output:/ { reading = 1; getline; next }
    /^<end of output>/ { reading = 0 }
    reading { lines[n++ % 8] = substr($0, 1, 240) }
    /^Test Passed\./ { passed = 1 }
    / end time: / && !passed {
      print "--- " name ", the end of what it printed:"
      for (i = (n > 8 ? n - 8 : 0); i < n; i++) print lines[i % 8]
    }' "$log"
fi
exit "$status"
