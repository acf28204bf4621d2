#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what landed there.
#
#   install_test.sh BUILD_DIR APP_ID
set -euo pipefail
build="$1"
app_id="$2"

work="$(mktemp -d)"
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/../../scripts/installed_server.sh"

# A prefix the build knows nothing of.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "install"; }

for f in bin/terrabo bin/terrabo-server; do
  [ -x "$prefix/$f" ] || fail "$f is not an executable"
done
for f in lib/terrabo/libterrabo_webengine.so share/terrabo/Balls.pod share/terrabo/earth.jpg share/terrabo/bg1.jpg \
         share/terrabo/moreAppInterface.ui share/terrabo/gazetteer.idx share/terrabo/atlas.bin \
         "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
         lib/systemd/user/terrabo-server.socket lib/systemd/user/terrabo-server.service; do
  [ -s "$prefix/$f" ] || fail "$f is missing or empty"
done
# Every resource the build wrote is shipped.
for f in "$build"/resources/*; do
  cmp -s "$f" "$prefix/share/terrabo/$(basename "$f")" || fail "resource $(basename "$f") differs"
done

# Each icon is a PNG as large as its folder says.
icons=0
for png in "$prefix"/share/icons/hicolor/*/apps/"$app_id".png; do
  size="$(basename "$(dirname "$(dirname "$png")")")"
  read -r -a header <<<"$(od -An -tu1 -N24 "$png" | tr '\n' ' ')"
  [ "${header[1]} ${header[2]} ${header[3]}" = "80 78 71" ] || fail "$png is no PNG"
  width=$(( (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19] ))
  height=$(( (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23] ))
  [ "${width}x${height}" = "$size" ] || fail "$png is ${width}x${height}"
  icons=$((icons + 1))
done
for size in 16x16 48x48 256x256 512x512; do
  [ -f "$prefix/share/icons/hicolor/$size/apps/$app_id.png" ] || fail "no $size icon"
done

desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop entry"
grep -qx "Icon=$app_id" "$prefix/share/applications/$app_id.desktop" || fail "desktop entry's icon"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$app_id.metainfo.xml" >"$work/as.log" ||
  { cat "$work/as.log"; fail "metainfo"; }
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
  "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "metainfo's launchable"

# The service unit starts the installed program.
grep -qx "ExecStart=$prefix/bin/terrabo-server .*" "$prefix/lib/systemd/user/terrabo-server.service" ||
  fail "the service does not start $prefix/bin/terrabo-server"
# Unknown keys are only warned about: any word from verify is a failure.
if command -v systemd-analyze >/dev/null; then
  mkdir -p "$work/runtime"
  XDG_RUNTIME_DIR="$work/runtime" systemd-analyze --user verify --man=no \
    "$prefix"/lib/systemd/user/terrabo-server.{socket,service} >"$work/verify.log" 2>&1 &&
    [ ! -s "$work/verify.log" ] || { cat "$work/verify.log"; fail "systemd-analyze verify"; }
fi

# The installed server, told nothing, reads the installed index.
check_installed_server "$prefix"
echo "installed layout ok: $icons icons, server on port $port"
