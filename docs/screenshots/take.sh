#!/usr/bin/env bash
# Retakes the README's screenshots: scripted runs of the app against the
# bundled server on a free port. Usage: docs/screenshots/take.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
out=$(realpath docs/screenshots)
if [ -z "${DISPLAY:-}" ] && [ -z "${TERRABO_UNDER_XVFB:-}" ]; then
  export TERRABO_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
work=$(mktemp -d)
"$build/server/terrabo-server" --port 0 2>"$work/server.log" &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do grep -q 'listening on' "$work/server.log" && break; sleep 0.1; done
base=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/server.log" | head -n 1)
[ -n "$base" ] || { echo "the server did not start" >&2; cat "$work/server.log" >&2; exit 1; }

run() { # SCRIPT_TEXT [APP OPTIONS...]
  local text=$1
  shift
  printf '%s\n' "$text" >"$work/run.script"
  rm -rf "$work/documents"
  "$build/app/terrabo" --script "$work/run.script" --documents "$work/documents" \
    --lookup-base "$base" --map-base "$base" --apps-url "$base/apps" --ads-base "$base" "$@" \
    >"$work/out.json" 2>"$work/err.log" || { cat "$work/out.json" "$work/err.log" >&2; exit 1; }
}

# A found place: turned to face the viewer, north up, at the nearest zoom.
found() { # NAME FILE
  printf 'frames 2\nbutton search\ntype %s\nreturn\nframes 110\nscreenshot %s' "$1" "$2"
}

run "$(printf 'frames 3\nscreenshot %s/start-320x480.png' "$out")"
for city in Paris Reykjavik Sydney Tokyo Anchorage "Cape Town"; do
  slug=$(echo "$city" | tr 'A-Z ' 'a-z-')
  run "$(found "$city" "$out/found-$slug.png")"
done
run "$(found Tokyo "$work/tokyo.png")
button flag
panel wait-loaded 30
frames 2
screenshot $out/map-panel.png"
run "$(printf 'frames 2\ntouch began 290 543\nframes 3\nscreenshot %s/zoom-out-held-320x568.png\ntouch ended 290 543' "$out")" --screen 320x568
# Phones of other shapes: the screen takes the window's portrait shape.
for shape in 360x720 360x780; do
  w=${shape%x*} h=${shape#*x}
  run "$(printf 'window %s %s\nframes 3\nscreenshot %s/phone-%s-start.png' "$w" "$h" "$out" "$shape")"
  run "$(printf 'window %s %s\n%s' "$w" "$h" "$(found Paris "$out/phone-$shape-paris.png")")"
done
run "$(found Paris "$out/phone-320x568-paris.png")" --screen 320x568
# The list of places under the field while typing, on the first screen and
# on a phone-shaped window.
for text in Par Spring Lond; do
  slug=$(echo "$text" | tr 'A-Z' 'a-z')
  run "$(printf 'frames 2\nbutton search\ntype %s\nsuggestions wait\nframes 2\nscreenshot %s/suggest-%s-320x480.png' "$text" "$out" "$slug")"
  run "$(printf 'window 360 720\nframes 2\nbutton search\ntype %s\nsuggestions wait\nframes 2\nscreenshot %s/suggest-%s-phone.png' "$text" "$out" "$slug")"
done
# The names and lines on the globe.
atlas() { # NAME FILE [OPTIONS...]
  local name=$1 file=$2
  shift 2
  run "$(printf 'frames 2\nbutton search\ntype %s\nreturn\nframes 170\nscreenshot %s' "$name" "$file")" "$@"
}
run "$(printf 'frames 40\nscreenshot %s/atlas-start.png' "$out")"
atlas Paris "$out/atlas-paris.png"
atlas Tokyo "$out/atlas-tokyo.png"
atlas Sydney "$out/atlas-sydney.png"
atlas "Mediterranean Sea" "$out/atlas-mediterranean.png"
run "$(printf 'frames 2\nbutton search\ntype Cairo\nreturn\nframes 24\nscreenshot %s/atlas-turning.png' "$out")"
run "$(printf 'window 360 720\nframes 2\nbutton search\ntype Paris\nreturn\nframes 170\nscreenshot %s/atlas-phone-360x720-paris.png' "$out")"
run "$(printf 'frames 2\nbutton search\ntype Paris\nreturn\nframes 170\nscreenshot %s/atlas-paris-scale-2.png' "$out")" --scale 2
# A person's run under Phosh's compositor and keyboard, where they are installed.
tests/wayland/check_phoc.sh "$build/app/terrabo" "$build/server/terrabo-server" "$out" >"$work/phoc.log" ||
  { echo "no pictures under phoc:" >&2; tail -n 5 "$work/phoc.log" >&2; }
echo "screenshots in $out"
