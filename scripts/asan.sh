#!/usr/bin/env bash
# Builds the app and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-asan) and runs the unit tests, the live
# checks (random real input at the live app among them) and the
# scenarios there: any report fails the run. Leak checks are off, as the
# system's graphics and font libraries keep their memory until exit; so are
# sized-delete checks, which the web engine's own library fails when a page
# closes (Chromium inside Qt WebEngine 6.4, none of our code).
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/terrabo-ccache}"
if [ -z "${DISPLAY:-}" ] && [ -z "${TERRABO_UNDER_XVFB:-}" ]; then
  export TERRABO_UNDER_XVFB=1
  # -noreset: an X server starts over whenever its last client leaves, and a
  # GUI test that connects just then finds no display.
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi
# The gazetteer index of the plain build, if there is one, instead of
# building the full one again under the sanitizers; the instrumented builder
# still runs, on the small fixture of tests/unit/server/data/gazetteer, in the
# unit tests (GazetteerBuilder), as do the scenarios that end with a web panel
# open.
index_from=
[ -f build/server/gazetteer.idx ] && index_from=$PWD/build/server/gazetteer.idx
cmake --preset asan -DTERRABO_WERROR=ON -DTERRABO_INDEX_FROM="$index_from" >/dev/null
cmake --build --preset asan -j "$(nproc)"
bash scripts/ctest_reasons.sh build-asan --preset asan -j "$(nproc)" "$@"
