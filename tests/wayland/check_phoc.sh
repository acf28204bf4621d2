#!/usr/bin/env bash
# Runs the app on a phone's own stack: phoc headless shaped like a 720 x 1440
# phone at scale 2, with squeekboard on a private session bus. A person's run
# must animate the globe and fill the output edge to edge; a run driven line
# by line must bring the keyboard up with the search field, lay out above it,
# take text typed through the virtual keyboard (wtype, the path squeekboard's
# own keys take), find Paris with Enter, and let the keyboard hide.
# Usage: check_phoc.sh TERRABO TERRABO_SERVER [PICTURE_DIR]
set -uo pipefail
if [ -z "${TERRABO_PRIVATE_BUS:-}" ]; then
  command -v dbus-run-session >/dev/null || { echo "SKIP: no dbus-run-session"; exit 77; }
  TERRABO_PRIVATE_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
app=$1
server=$2
pictures=${3:-}
for tool in phoc squeekboard wtype grim gdbus compare convert python3; do
  command -v $tool >/dev/null || { echo "SKIP: no $tool (scripts/setup.sh installs it)"; exit 77; }
done
command -v Xwayland >/dev/null || { echo "SKIP: no Xwayland: phoc makes no seat without it"; exit 77; }
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-egl.so >/dev/null 2>&1 || { echo "SKIP: no qt6-wayland"; exit 77; }

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for log in app phoc squeekboard; do
    [ -s "$work/$log.log" ] && { echo "--- $log"; tail -n 25 "$work/$log.log"; }
  done
  exit 1
}

cat >"$work/phoc.ini" <<'INI'
[core]
xwayland=true

[output:HEADLESS-1]
mode=720x1440
scale=2
INI
WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  phoc -C "$work/phoc.ini" >"$work/phoc.log" 2>&1 &
pids+=($!)
socket=
for _ in $(seq 100); do
  socket=$(cd "$XDG_RUNTIME_DIR" && ls wayland-? 2>/dev/null | head -n 1)
  [ -n "$socket" ] && break
  sleep 0.1
done
if [ -z "$socket" ]; then
  echo "SKIP: phoc did not start here:"; tail -n 20 "$work/phoc.log"; exit 77
fi
export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
unset DISPLAY

osk() { # METHOD ARGS...: a call to the keyboard's service
  gdbus call --session --dest sm.puri.OSK0 --object-path /sm/puri/OSK0 "$@" 2>/dev/null
}
visible() { osk --method org.freedesktop.DBus.Properties.Get sm.puri.OSK0 Visible | grep -q true; }
squeekboard >"$work/squeekboard.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do osk --method org.freedesktop.DBus.Peer.Ping >/dev/null && break; sleep 0.1; done
osk --method org.freedesktop.DBus.Peer.Ping >/dev/null || fail "squeekboard offers no sm.puri.OSK0"
visible && fail "the keyboard is up before anyone asked"

"$server" --port 0 2>"$work/server.log" &
pids+=($!)
for _ in $(seq 100); do grep -q 'listening on' "$work/server.log" && break; sleep 0.1; done
base=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/server.log" | head -n 1)
[ -n "$base" ] || fail "terrabo-server did not start"
services=(--lookup-base "$base" --map-base "$base" --apps-url "$base/apps" --ads-base "$base")

shot() { grim "$1" || fail "grim took no picture"; }
# The middle of the phone's screen, where the globe spins (output pixels).
globe() { convert "$1" -crop 440x440+140+540 +repage "$2"; }
band_mean() { convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:; }

# --- A person's run: the globe animates, edge to edge; a click on the search
# button brings the keyboard, the layout makes room, typed text finds Paris.
"$app" --verbose --documents "$work/documents" "${services[@]}" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
sleep 6
kill -0 $app_pid 2>/dev/null || fail "the app ended"
shot "$work/start.png"
sleep 2
shot "$work/second.png"
globe "$work/start.png" "$work/a.png"
globe "$work/second.png" "$work/b.png"
differ=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 | cut -d' ' -f1)
echo "live: $differ pixels of the globe changed in two seconds"
[ "${differ%%.*}" -gt 500 ] 2>/dev/null || fail "the globe did not move ($differ)"
# The whole output is the app's (360 x 720, 320 x 640 points): a title bar
# would take 30 points of it.
screen() { grep 'screen: ' "$work/app.log" | tail -n 1 | grep -o '[0-9]* x [0-9]*'; }
echo "live: the screen is $(screen) points"
[ "$(screen)" = "320 x 640" ] || fail "the window does not fill the output: screen $(screen)"

# The search button: 175 x 25 points from the top left, 2.25 output pixels a point.
# A busy machine may bind the new pointer late and lose a click: once more then.
for _ in 1 2 3; do
  "$here/../live/wlpointer.py" 394 56 720 1440 || fail "no click"
  for _ in $(seq 50); do visible && break; sleep 0.1; done
  visible && break
done
visible || fail "the search field did not bring the keyboard up"
for _ in $(seq 100); do [ "$(screen)" = "320 x 453" ] && break; sleep 0.1; done
echo "live: with the keyboard up the screen is $(screen) points"
[ "$(screen)" = "320 x 453" ] || fail "no room made for the keyboard: screen $(screen)"
sleep 1
wtype Paris
sleep 3
shot "$work/keyboard-suggestions.png"
# The list under the field, white, where the banner and the stars were.
list=$(band_mean "$work/keyboard-suggestions.png" 560x260+80+120)
echo "live: the band of the suggestions is $list bright"
awk -v l="$list" 'BEGIN { exit !(l > 0.7) }' || fail "no suggestions under the field ($list)"
wtype -k Return
for _ in $(seq 100); do grep -q 'entered: Paris' "$work/app.log" && break; sleep 0.1; done
grep -q 'entered: Paris' "$work/app.log" || fail "typing Paris and Enter found no Paris"
for _ in $(seq 100); do visible || break; sleep 0.1; done
visible && fail "the keyboard stayed up after the search"
for _ in $(seq 100); do [ "$(screen)" = "320 x 640" ] && break; sleep 0.1; done
[ "$(screen)" = "320 x 640" ] || fail "the screen did not grow back: $(screen)"
sleep 3
shot "$work/paris.png"
kill -0 $app_pid 2>/dev/null || fail "the app ended"
# At the phone's own size in points of its display, as the README shows them.
if [ -n "$pictures" ]; then
  for name in start keyboard-suggestions paris; do
    convert "$work/$name.png" -resize 50% -strip "$pictures/phoc-360x720-$name.png"
  done
fi
echo "all passed under phoc with squeekboard"
