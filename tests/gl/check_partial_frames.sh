#!/usr/bin/env bash
# Frames that redraw only what changed look exactly like frames drawn whole:
# one script, run both ways, with a picture after every frame that moves.
set -euo pipefail
app=$1
server=$2
work=$(mktemp -d)
source "$(dirname "$0")/bundled_server.sh"
start_bundled_server "$server"

shots=0
# N frames with a picture after each.
film() {
  for _ in $(seq "$1"); do
    shots=$((shots + 1))
    printf 'frames 1\nscreenshot DIR/%04d.png\n' "$shots"
  done
}
{
  film 3                       # start, spinning
  echo "swipe 60 240 200 240"; film 4
  echo "swipe 250 240 40 240"; film 4
  echo "tap 160 300"; film 2   # stopped
  echo "button zoomIn"; film 3
  echo "button zoomOut"; film 3
  echo "tap 160 300 2"; film 3 # double tap: the view comes back
  # The field's text cursor blinks on the clock: no pictures while it is open.
  echo "button search"; echo "frames 2"
  echo "type Paris"; echo "return"
  film 70                      # the turn, the zoom, the flag and the label
  # The web page draws on its own time too.
  echo "button flag"; echo "panel wait-loaded"; echo "frames 2"
  echo "button done"; film 3   # the panel goes from over the globe
  echo "button home"; echo "location fix 35.68 139.69"; film 20
  echo "wheel -3"; film 4
  echo "button search"; echo "key Escape"; film 3 # the label goes
} >"$work/film.template"

# The banner's ad arrives on its own time too: no ads.
closed="http://127.0.0.1:$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
run() {
  local dir=$work/$1
  mkdir -p "$dir"
  sed "s|DIR|$dir|" "$work/film.template" >"$dir/run.script"
  env "${@:2}" "$app" --script "$dir/run.script" --documents "$work/documents-$1" --lookup-base "$base" \
    --map-base "$base" --apps-url "$base/apps" --ads-base "$closed" >"$dir/out.json" 2>"$dir/err.log" ||
    { echo "the $1 run failed"; cat "$dir/out.json" "$dir/err.log"; exit 1; }
}
run partial
run whole TERRABO_WHOLE_FRAMES=1

differ=0
for png in "$work"/whole/*.png; do
  name=$(basename "$png")
  if ! cmp -s "$png" "$work/partial/$name"; then
    pixels=$(compare -metric AE "$png" "$work/partial/$name" null: 2>&1 || true)
    echo "frame ${name%.png}: $pixels pixels differ"
    differ=$((differ + 1))
  fi
done
[ "$differ" -eq 0 ] || { echo "$differ of $shots pictures differ"; exit 1; }
echo "$shots pictures, each the same drawn in part as drawn whole"
