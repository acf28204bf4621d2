#!/usr/bin/env bash
# Sets everything up, builds, and starts the app. The app starts the bundled
# terrabo-server itself when no terrabo-server answers on its built-in
# address (127.0.0.1:8765), on a free port of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build/logs
logs=$PWD/build/logs

echo "Setting up (log: $logs/setup.log)"
if ! bash scripts/setup.sh >"$logs/setup.log" 2>&1; then
  tail -n 20 "$logs/setup.log" >&2
  echo "terrabo: setup failed; the whole log is $logs/setup.log" >&2
  exit 1
fi

# One line of progress instead of one per compiled file.
status=0
bash scripts/build.sh 2>&1 | tee "$logs/build.log" | while IFS= read -r line; do
  if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
    printf '\rBuilding: %s of %s steps' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
  fi
done || status=$?
if [ "$status" -ne 0 ] || [ ! -x build/app/terrabo ]; then
  printf '\n' >&2
  grep -A 15 '^FAILED:' "$logs/build.log" | head -n 40 >&2 || true
  echo "terrabo: the build failed; the whole log is $logs/build.log" >&2
  exit 1
fi
printf '\rBuilt.%40s\n' ''

if [ -n "${XDG_RUNTIME_DIR:-}" ]; then
  server_log=$XDG_RUNTIME_DIR/terrabo/server.log
else
  server_log=/tmp/terrabo-$(id -u)/server.log
fi
echo "Starting Terrabo. Without a terrabo-server on 127.0.0.1:8765 it starts its own;"
echo "that server's log: $server_log"
echo "The app's own log goes to the system journal (journalctl -t terrabo); add --verbose to see it here."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting under Xvfb, where nobody can see the window." >&2
  exec xvfb-run -a build/app/terrabo "$@"
fi
exec build/app/terrabo "$@"
