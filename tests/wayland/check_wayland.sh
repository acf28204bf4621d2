#!/usr/bin/env bash
# Runs the app under a headless weston shaped like a phone (360 x 720 at
# scale 2): the live globe must spin (two pictures two seconds apart differ,
# and the app keeps working), the house ad must be seen over it, and a part
# of the scenarios must pass on the Wayland platform. Usage: check_wayland.sh TERRABO TERRABO_SERVER SCENARIO_DIR
set -uo pipefail
app=$1
server=$2
scenarios=$3
command -v weston >/dev/null && command -v weston-screenshooter >/dev/null || { echo "no weston"; exit 77; }
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-egl.so >/dev/null 2>&1 || { echo "no qt6-wayland"; exit 77; }
command -v compare >/dev/null || { echo "no ImageMagick"; exit 77; }

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
socket=terrabo-test-$$
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/app.log" ] && tail -n 30 "$work/app.log"; exit 1; }

# The desktop shell: the kiosk shell sends almost no frame callbacks headless.
weston --backend=headless-backend.so --use-pixman --width=360 --height=720 --scale=2 \
  --socket="$socket" --idle-time=0 --debug --shell=desktop-shell.so >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || { cat "$work/weston.log"; fail "weston did not start"; }
export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
unset DISPLAY

# The bundled server answers the live app's and the scripts' lookups.
"$server" --port 0 2>"$work/server.log" &
pids+=($!)
for _ in $(seq 100); do grep -q 'listening on' "$work/server.log" && break; sleep 0.1; done
base=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/server.log" | head -n 1)
[ -n "$base" ] || fail "terrabo-server did not start"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
shot() { # FILE: the compositor's own picture of the output
  (cd "$work" && rm -f wayland-screenshot-*.png && weston-screenshooter >/dev/null 2>&1) &&
    mv "$work"/wayland-screenshot-*.png "$1"
}
# The middle of the phone's screen, where the globe spins (output pixels, scale 2).
globe() { convert "$1" -crop 440x440+140+540 +repage "$2"; }

# --- Live: a person's run, no script.
"$app" --verbose --documents "$work/documents" --lookup-base "$base" --map-base "$base" \
  --apps-url "$base/apps" --ads-base "$base" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
sleep 6
kill -0 $app_pid 2>/dev/null || fail "the app ended"
before=$(cpu_ticks $app_pid)
shot "$work/first.png" || fail "no first picture"
sleep 2
shot "$work/second.png" || fail "no second picture"
after=$(cpu_ticks $app_pid)
globe "$work/first.png" "$work/first-globe.png"
globe "$work/second.png" "$work/second-globe.png"
differ=$(compare -metric AE "$work/first-globe.png" "$work/second-globe.png" null: 2>&1 | cut -d' ' -f1)
echo "live: $differ pixels of the globe changed in two seconds; CPU ticks $before -> $after"
[ "${differ%%.*}" -gt 500 ] 2>/dev/null || fail "the globe did not move between the two pictures ($differ)"
[ "$after" -gt "$before" ] || fail "the app did no work between the two pictures"
# The banner's band under the top bar shows the house ad, not the starry
# backdrop: widgets over the globe are seen, not hidden under its surface.
band_mean() { convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:; }
banner=$(band_mean "$work/second.png" 600x80+60+250)
backdrop=$(band_mean "$work/second.png" 600x80+60+500)
echo "live: the banner's band is $banner bright, the backdrop's $backdrop"
awk -v b="$banner" -v d="$backdrop" 'BEGIN { exit !(b > 0.15 && b > 2 * d) }' ||
  fail "the banner is not seen over the globe ($banner against $backdrop)"
[ -n "${TERRABO_WAYLAND_PICTURES:-}" ] && cp "$work/first.png" "$work/second.png" "$TERRABO_WAYLAND_PICTURES/"
kill $app_pid
wait $app_pid 2>/dev/null

# --- Scenarios on the Wayland platform: search, the panel, keys, a resize,
# and every scripted way out with a web page open.
# The keys in the search field (its suggestions, Esc) reach a widget that
# lives in a window of its own over the globe. Qt 6.4's Wayland input method
# crashes on a key released in a line edit on a compositor with no input
# device at all, as headless weston is: those runs go without it.
failed=0
for name in lookup_found_and_history search_field web_panel key_quit zoom_buttons window_scaled \
            window_phone_shape layout_other_height lifecycle keys_and_wheel suggestions_pick suggestions_dismissed \
            pinch_zooms \
            panel_open_at_end_map panel_open_at_end_apps_loading panel_open_key_quit \
            panel_open_apps_key_quit panel_open_background panel_open_apps_background \
            panel_open_terminate; do
  if QT_IM_MODULE=none TERRABO_SERVER=$server "$scenarios/run_scenario.sh" "$app" "$scenarios/$name.script" >"$work/$name.out" 2>&1; then
    echo "scenario $name: passed"
  else
    echo "scenario $name: FAILED"; tail -n 20 "$work/$name.out"; failed=1
  fi
done
[ $failed -eq 0 ] || fail "scenarios failed under Wayland"
echo "all passed under Wayland"
