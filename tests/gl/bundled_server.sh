# Sourced by the checks that need the lookup service: starts SERVER on a free
# port with its log in $work (which the caller made), sets $base to its
# address and $server_pid, and stops it and removes $work at exit.
start_bundled_server() {
  : >"$work/server.log" # there before the first look, not only once the server opened it
  "$1" --port 0 >"$work/server.log" 2>&1 &
  server_pid=$!
  trap 'kill $server_pid 2>/dev/null; rm -rf "$work"' EXIT
  base=""
  for _ in $(seq 100); do
    base=$(sed -n 's/.*listening on \(http:[^ ]*\).*/\1/p' "$work/server.log")
    [ -n "$base" ] && break
    sleep 0.1
  done
  [ -n "$base" ] || { echo "the server did not start"; cat "$work/server.log"; exit 1; }
}
