#!/usr/bin/env bash
# Cross-builds Terrabo for arm64 (the phones) in build-arm64, runs its unit
# tests under qemu's user-mode emulation, makes the arm64 .deb and checks it:
# the programs are AArch64, and the arm64 terrabo-server, emulated, finds
# Paris. Installs what it needs first (as root, only what is missing: the
# cross compilers, qemu and the :arm64 development packages). The programs the
# build runs to make its data come from the native build in build/, which is
# built first when it lacks them.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/terrabo-ccache}"
jobs="${TERRABO_JOBS:-$(nproc)}"

step_start=$SECONDS
step() {
  echo "arm64: $1 took $((SECONDS - step_start)) s"
  step_start=$SECONDS
}
fail() { echo "arm64: FAIL: $*" >&2; exit 1; }

# Everything the app, the server and the unit tests link, for arm64.
packages=(
  crossbuild-essential-arm64 qemu-user-static file dpkg-dev
  qt6-base-dev:arm64 libqt6opengl6-dev:arm64 qt6-webengine-dev:arm64
  qt6-positioning-dev:arm64 qt6-tools-dev:arm64
  libcurl4-openssl-dev:arm64 libssl-dev:arm64 libboost-dev:arm64 libpng-dev:arm64
  zlib1g-dev:arm64 libgl-dev:arm64 libgles-dev:arm64 libegl-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64
)
missing=()
dpkg --print-foreign-architectures | grep -qx arm64 || missing+=(arm64-architecture)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  [ "$(id -u)" -eq 0 ] || fail "missing ${missing[*]}; run as root"
  export DEBIAN_FRONTEND=noninteractive
  dpkg --add-architecture arm64
  apt-get update -qq
  # An arm64 library must be the same version as its amd64 twin, so apt may
  # bring a few of this machine's libraries up to date too.
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
fi
step "install"

# The generators and the gazetteer index of the native build (nothing to do
# when scripts/build.sh or scripts/test.sh built them already).
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target terrabo_resources terrabo_icon
step "native generators"

cmake --preset arm64 -DTERRABO_WERROR=ON >/dev/null
cmake --build --preset arm64 -j "$jobs"
step "cross build"

file -L build-arm64/app/terrabo | grep -q 'ARM aarch64' || fail "build-arm64/app/terrabo: $(file -L build-arm64/app/terrabo)"
bash scripts/ctest_reasons.sh build-arm64 --preset arm64 -j "$jobs"
step "unit tests under qemu-aarch64-static"

# The arm64 server, emulated, takes a free port and finds Paris in the index.
work="$(mktemp -d)"
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
source scripts/installed_server.sh
start_server qemu-aarch64-static build-arm64/server/terrabo-server
answer="$(curl -s --max-time 30 "http://127.0.0.1:$port/zentra/decode.php?address=Paris")"
[[ "$answer" =~ ^48\.[0-9]+\|2\.[0-9]+\| ]] || fail "lookup of Paris answered '$answer'"
echo "arm64: terrabo-server under qemu-aarch64-static answered Paris: $answer"
kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=
step "server check"

# dpkg-shlibdeps finds the arm64 libraries, and their packages, by the host
# architecture it is told.
rm -f build-arm64/terrabo_*.deb
DEB_HOST_ARCH=arm64 cpack --preset arm64 >"$work/cpack.log" || { cat "$work/cpack.log"; fail "cpack"; }
deb="$(ls build-arm64/terrabo_*_arm64.deb)" || fail "no arm64 .deb"
[ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] || fail "$deb is for $(dpkg-deb -f "$deb" Architecture)"
dpkg-deb --fsys-tarfile "$deb" | tar -xf - -C "$work" ./usr/bin/terrabo ./usr/bin/terrabo-server
for program in terrabo terrabo-server; do
  file "$work/usr/bin/$program" | grep -q 'ARM aarch64' || fail "$program in the .deb: $(file "$work/usr/bin/$program")"
done
echo "arm64: $deb ($(du -h "$deb" | cut -f1)), Architecture: arm64; usr/bin/terrabo: $(file -b "$work/usr/bin/terrabo" | cut -d, -f1-2)"
echo "arm64: Depends: $(dpkg-deb -f "$deb" Depends)"
step "package"
