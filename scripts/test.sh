#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite.
# GUI and GL tests need a display: without one the suite runs under Xvfb.
# The build treats warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
TERRABO_WERROR=ON bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${TERRABO_UNDER_XVFB:-}" ]; then
  export TERRABO_UNDER_XVFB=1
  # -noreset: an X server starts over whenever its last client leaves, and a
  # GUI test that connects just then finds no display.
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi
cd build
bash ../scripts/ctest_reasons.sh . --output-on-failure -j "$(nproc)" "$@"
