#!/usr/bin/env bash
# What lies over the GL view in a grab of the window: the search field shows
# the bar drawn under it, and the banner its ad.
set -euo pipefail
app=$1
server=$2
work=$(mktemp -d)
source "$(dirname "$0")/bundled_server.sh"
start_bundled_server "$server"

cat >"$work/run.script" <<SCRIPT
frames 3
screenshot $work/start.png
SCRIPT
"$app" --script "$work/run.script" --documents "$work/documents" --lookup-base "$base" \
  --map-base "$base" --apps-url "$base/apps" --ads-base "$base" >/dev/null 2>"$work/err.log" ||
  { echo "the scripted run failed"; cat "$work/err.log"; exit 1; }

# Mean colour of a box, as "r g b" from 0 to 255.
mean() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -resize 1x1\! -depth 8 \
    -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:
}
fail() { echo "$1"; exit 1; }

# The field's frame below its pill: the dark blue bar, as just left of the
# field, not the black of the screen behind the GL view.
read -r r g b <<<"$(mean "$work/start.png" 150 42 60 5)"
read -r r0 g0 b0 <<<"$(mean "$work/start.png" 98 42 10 5)"
[ "$b" -gt 25 ] && [ $((b - b0)) -lt 12 ] && [ $((b0 - b)) -lt 12 ] ||
  fail "the search field does not show the bar under it: $r $g $b beside $r0 $g0 $b0"
# The house ad: its dark blue ground, not the stars.
read -r r g b <<<"$(mean "$work/start.png" 120 90 40 6)"
[ "$b" -gt 60 ] && [ "$b" -gt "$r" ] || fail "the banner shows no ad: $r $g $b"
echo "the field shows the bar under it, the banner its ad"
