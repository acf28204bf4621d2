#!/usr/bin/env bash
# Configures and builds the default preset (ccache makes rebuilds cheap).
# TERRABO_WERROR=ON makes warnings errors, as the test suite's build does.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/terrabo-ccache}"
cmake --preset default ${TERRABO_WERROR:+-DTERRABO_WERROR=$TERRABO_WERROR} >/dev/null
cmake --build --preset default -j "$(nproc)" "$@"
