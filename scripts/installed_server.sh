# Sourced by the install, package and arm64 checks. Each needs fail(), $work
# and $server_pid from the caller.

# Starts a terrabo-server command line on a free port and waits until it
# listens (a minute at most: under emulation it starts slowly); sets $port.
start_server() {
  # The log exists before the first look at it, not only once the child has opened it.
  : >"$work/server.log"
  "$@" --port 0 --quiet 2>"$work/server.log" &
  server_pid=$!
  port=
  for _ in $(seq 1200); do
    port="$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\).*|\1|p' "$work/server.log")"
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log"; fail "terrabo-server ended"; }
    sleep 0.05
  done
  [ -n "$port" ] || fail "terrabo-server does not listen"
}

# Starts an installed terrabo-server with no options and proves that it read
# the installed index and finds Paris the way the app asks (a POST whose body
# repeats the address); sets $port and $answer.
check_installed_server() {
  local prefix=$1
  start_server "$prefix/bin/terrabo-server"
  grep -qF "from $prefix/share/terrabo/gazetteer.idx" "$work/server.log" ||
    { cat "$work/server.log"; fail "terrabo-server did not read $prefix/share/terrabo/gazetteer.idx"; }
  local lookup="http://127.0.0.1:$port/zentra/decode.php?address=Paris"
  answer="$(curl -s --max-time 10 -X POST --data "$lookup" "$lookup")"
  [[ "$answer" =~ ^48\.[0-9]+\|2\.[0-9]+\| ]] || fail "lookup of Paris answered '$answer'"
}
