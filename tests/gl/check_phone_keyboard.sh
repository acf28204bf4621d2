#!/usr/bin/env bash
# A person's run on a private session bus with the phone shell's keyboard
# service standing in: a click on the search button brings one show, Esc
# ending the edit one hide. Needs a display (Xvfb in CI) and xdotool.
# Usage: check_phone_keyboard.sh TERRABO STANDIN_KEYBOARD
set -uo pipefail
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${TERRABO_PRIVATE_BUS:-}" ]; then
  TERRABO_PRIVATE_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
app=$1
standin=$2
command -v xdotool >/dev/null || { echo "no xdotool"; exit 77; }
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; echo "--- keyboard"; cat "$work/keyboard.log"; echo "--- app"; tail -n 20 "$work/app.log"; exit 1; }

"$standin" >"$work/keyboard.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q ready "$work/keyboard.log" && break; sleep 0.1; done
grep -q ready "$work/keyboard.log" || fail "the stand-in keyboard did not start"

closed=http://127.0.0.1:9
"$app" --verbose --scale 1 --documents "$work/documents" --lookup-base $closed --map-base $closed \
  --apps-url $closed/apps --ads-base $closed >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
window=
# By process: tests running beside this one on the same display have windows of that name too.
for _ in $(seq 150); do
  window=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window"
sleep 2
# The search button's centre, 175 points from the left and 25 from the top.
xdotool mousemove --window "$window" 175 25 click 1
for _ in $(seq 50); do grep -q show "$work/keyboard.log" && break; sleep 0.1; done
sleep 1
# Esc typed as a keyboard types it (the pointer still over the field, where
# the keyboard's focus follows it without a window manager); more of them,
# once the field is gone, only reach the window, which ignores them.
for _ in $(seq 5); do
  xdotool key Escape
  for _ in $(seq 20); do grep -q hide "$work/keyboard.log" && break 2; sleep 0.1; done
done
sleep 1
requests=$(grep -E '^(show|hide|other)' "$work/keyboard.log" | tr '\n' ' ')
echo "keyboard asked: $requests"
[ "$requests" = "show hide " ] || fail "expected one show, then one hide"
