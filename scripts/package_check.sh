#!/usr/bin/env bash
# Builds the .deb from the already-built build/, installs it with apt-get (as
# root), and checks the installed programs from /usr: the server answers a
# lookup from the installed index, and a scripted run of the app reads its
# resources from /usr/share/terrabo, draws a Japanese label and opens a web
# map. Removes the package again at the end unless TERRABO_KEEP_PACKAGE=1.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$PWD/build"
[ "$(id -u)" -eq 0 ] || { echo "package_check: run as root (it installs the .deb)" >&2; exit 1; }
[ -f "$build/CMakeCache.txt" ] || { echo "package_check: build first (scripts/build.sh)" >&2; exit 1; }

work="$(mktemp -d)"
server_pid=
installed=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true; fi
  if [ -n "$installed" ] && [ "${TERRABO_KEEP_PACKAGE:-0}" != 1 ]; then
    apt-get purge -y -qq terrabo >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package_check: FAIL: $*" >&2; exit 1; }
source scripts/installed_server.sh

rm -f "$build"/terrabo_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
deb="$(ls "$build"/terrabo_*.deb)"
echo "package_check: built $(basename "$deb"), $(du -h "$deb" | cut -f1)"
dpkg-deb -f "$deb" Depends

export DEBIAN_FRONTEND=noninteractive
installed=1
apt-get install -y -qq "$deb" >"$work/apt.log" || { cat "$work/apt.log"; fail "apt-get install"; }
for f in /usr/bin/terrabo /usr/bin/terrabo-server /usr/lib/terrabo/libterrabo_webengine.so \
         /usr/share/terrabo/Balls.pod /usr/share/terrabo/atlas.bin \
         /usr/share/terrabo/gazetteer.idx /usr/share/applications/org.terrabo.Terrabo.desktop \
         /usr/share/metainfo/org.terrabo.Terrabo.metainfo.xml \
         /usr/share/icons/hicolor/256x256/apps/org.terrabo.Terrabo.png \
         /usr/lib/systemd/user/terrabo-server.socket /usr/lib/systemd/user/terrabo-server.service; do
  [ -e "$f" ] || fail "$f is not installed"
done

# Every library the programs and the web engine module load is installed.
if ldd /usr/bin/terrabo /usr/bin/terrabo-server /usr/lib/terrabo/libterrabo_webengine.so | grep 'not found'; then
  fail "libraries missing"
fi

# --help and --version need no display; without one the app says so and ends with 1.
version="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/terrabo --version 2>&1)" ||
  fail "--version: $version"
grep -qF "$(dpkg-query -W -f='${Version}' terrabo)" <<<"$version" || fail "--version said '$version'"
echo "package_check: $version"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/terrabo --help | grep -q -- '--scale' ||
  fail "--help does not list the options"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/terrabo >"$work/nodisplay.log" 2>&1 || status=$?
[ "$status" -eq 1 ] && [ "$(wc -l <"$work/nodisplay.log")" -eq 1 ] ||
  fail "without a display: status $status, said: $(cat "$work/nodisplay.log")"

# The installed server, told nothing, reads the installed index.
check_installed_server /usr
echo "package_check: terrabo-server from /usr answered Paris: $answer"

# A scripted run from /usr against that server: a place in Japanese, its
# label drawn with the CJK font, and its web map in the web engine module.
# The trace shows which files the app opened.
base="http://127.0.0.1:$port"
cat >"$work/run.script" <<'SCRIPT'
frames 2
expect screen [320, 480]
button search
type 東京
return
frames 120
expect label.text "東京"
button flag
panel wait-loaded 60
expect panel.loaded true
state
SCRIPT
# Started as the menu entry starts it: by bare name from PATH, elsewhere.
mkdir -p "$work/documents"
cd "$work"
PATH="/usr/bin:$PATH" xvfb-run -a -s "-screen 0 1280x1024x24" \
  strace -f -qq -e trace=openat -o "$work/trace" \
  terrabo --script "$work/run.script" --documents "$work/documents" \
  --lookup-base "$base" --map-base "$base" --apps-url "$base/apps" --ads-base "$base" \
  </dev/null >"$work/run.out" 2>&1 || { tail -20 "$work/run.out"; fail "the scripted run failed"; }
grep -qE '"screen": ?\[320, ?480\]' "$work/run.out" || { tail -20 "$work/run.out"; fail "no state with a 320x480 screen"; }
opened() { grep -E "\"$1\".* = [0-9]+\$" "$work/trace" >/dev/null; }
opened /usr/share/terrabo/Balls.pod || fail "the app did not read /usr/share/terrabo/Balls.pod"
opened '/usr/bin/../lib/terrabo/libterrabo_webengine.so' || fail "the web engine module did not come from /usr/lib/terrabo"
opened '/usr/share/fonts/truetype/wqy/wqy-microhei.ttc' || fail "no CJK font for the label"
if grep -F "$build/" "$work/trace" >/dev/null; then
  grep -F "$build/" "$work/trace" | head -5
  fail "the installed app read files from the build tree"
fi
echo "package_check: scripted run from /usr ok: resources, CJK label and web map"
