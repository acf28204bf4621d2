#!/usr/bin/env bash
# One session (the start, the spinning globe, Paris found and zoomed in to the
# nearest, the search field over the globe) on GL ES 3.0 and again with Mesa
# offering GL ES 2.0 only: the pictures must match,
# and the 2.0 run, recorded with apitrace where it is installed, must hold
# nothing a GL ES 2.0 driver refuses (gles2_trace.py says what that is).
#
#   check_gles2.sh APP SERVER TRACE_CHECKER [KEEP_DIR]
set -euo pipefail
app=$1
server=$2
checker=$3
keep=${4:-}
work=$(mktemp -d)
source "$(dirname "$0")/bundled_server.sh"
start_bundled_server "$server"

shots="start spinning paris overlay"
session() { # DIR
  cat <<SCRIPT
frames 3
screenshot $1/start.png
swipe 60 240 260 250
frames 20
screenshot $1/spinning.png
button search
type Paris
return
frames 150
expect board.autoZoomSteps 40
screenshot $1/paris.png
button search
frames 5
screenshot $1/overlay.png
SCRIPT
}

run() { # NAME [PREFIX...]
  local name=$1
  shift
  mkdir -p "$work/$name"
  session "$work/$name" >"$work/$name.script"
  "$@" "$app" --script "$work/$name.script" --documents "$work/$name/documents" \
    --lookup-base "$base" --map-base "$base" --apps-url "$base/apps" --ads-base "$base" \
    >"$work/$name/state.json" 2>"$work/$name/err.log" ||
    { echo "the $name run failed"; tail -n 30 "$work/$name/err.log"; exit 1; }
}

run es3
gles2=(env MESA_GLES_VERSION_OVERRIDE=2.0)
if command -v apitrace >/dev/null; then
  run es2 "${gles2[@]}" apitrace trace --api gl -o "$work/es2.trace"
else
  echo "apitrace missing (Debian apitrace): the calls are not checked"
  run es2 "${gles2[@]}"
fi

failed=0
for shot in $shots; do
  a=$work/es3/$shot.png b=$work/es2/$shot.png
  # Root mean square difference over all channels, 0 to 1, and the share of
  # pixels off by more than a tenth.
  rmse=$(compare -metric RMSE "$a" "$b" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p') || true
  off=$(compare -metric AE -fuzz 10% "$a" "$b" null: 2>&1) || true
  pixels=$(identify -format '%[fx:w*h]' "$a")
  share=$(awk -v o="$off" -v p="$pixels" 'BEGIN { printf "%.4f", o / p }')
  verdict=ok
  if ! awk -v r="$rmse" -v s="$share" 'BEGIN { exit !(r != "" && r < 0.02 && s < 0.005) }'; then
    verdict=FAIL
    failed=1
  fi
  echo "$verdict $shot: RMSE $rmse, $off pixels ($share) off by more than 10%"
done
if [ -n "$keep" ]; then
  mkdir -p "$keep"
  for shot in $shots; do
    cp "$work/es3/$shot.png" "$keep/gles3-$shot.png"
    cp "$work/es2/$shot.png" "$keep/gles2-$shot.png"
  done
fi

if [ -f "$work/es2.trace" ]; then
  apitrace dump --color=never "$work/es2.trace" >"$work/es2.dump"
  # apitrace records no glGetString: the contexts made say which version ran.
  if grep -q 'MAJOR_VERSION_ARB, 3,.*) = 0x\|EGL_CONTEXT_MAJOR_VERSION, 3,.*) = 0x' "$work/es2.dump" ||
    ! grep -q 'MAJOR_VERSION_ARB, 2,.*) = 0x\|EGL_CONTEXT_MAJOR_VERSION, 2,.*) = 0x' "$work/es2.dump"; then
    echo "FAIL the recorded run was not on GL ES 2.0"
    failed=1
  fi
  npot=()
  if command -v es2_info >/dev/null &&
    "${gles2[@]}" es2_info 2>/dev/null | grep -q GL_OES_texture_npot; then
    npot=(--npot-offered)
  fi
  python3 "$checker" "$work/es2.dump" "${npot[@]}" || failed=1
fi
exit $failed
