#!/usr/bin/env bash
# Runs one fuzzer for a while: run.sh [pod|history|answer|atlas] [SECONDS]
# (default pod, 60 s). The model fuzzer is seeded with the generated globe
# model and a small damaged copy of it, the atlas fuzzer with a small atlas
# written below (keep it to the reader's version and levels), the others with
# the files under seeds/.
set -euo pipefail
cd "$(dirname "$0")/../.."
name=pod
if [ $# -gt 0 ] && ! [[ $1 =~ ^[0-9]+$ ]]; then
  name=$1
  shift
fi
seconds=${1:-60}
cmake --preset fuzz >/dev/null
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
case $name in
  pod)
    cmake --build --preset fuzz --target pod_fuzzer make_model
    build-fuzz/tools/model/make_model "$corpus"
    rm -f "$corpus"/*.png
    head -c 4096 "$corpus/Balls.pod" >"$corpus/cut.pod"
    options=(-max_len=65536 -dict=tests/fuzz/pod.dict)
    ;;
  history)
    cmake --build --preset fuzz --target history_fuzzer
    cp tests/fuzz/seeds/history/* "$corpus"
    options=(-max_len=16384 -dict=tests/fuzz/history.dict)
    ;;
  answer)
    cmake --build --preset fuzz --target answer_fuzzer
    cp tests/fuzz/seeds/answer/* "$corpus"
    options=(-max_len=4096)
    ;;
  atlas)
    cmake --build --preset fuzz --target atlas_fuzzer
    # A small atlas made by hand: one chunk of a coast and a border, one name.
    python3 - "$corpus/small.atlas" <<'PY'
import struct, sys
def point(x, y, z): return struct.pack('<3h', x, y, z)
levels = struct.pack('<10I', 0, 1, 1, 0, 1, 0, 1, 0, 1, 0)
chunk = struct.pack('<4f4I', 0, 0, -1, 0.9, 0, 2, 2, 0)
runs = struct.pack('<IHBB', 0, 2, 0, 0) + struct.pack('<IHBB', 2, 2, 1, 0)
points = point(0, 0, -32767) + point(-500, 0, -32763) + point(0, 500, -32763) + point(0, 0, -32767)
names = struct.pack('<iiIIHBB', 4885660, 235220, 2000000, 0, 5, 4, 0)
head = b'TRBATLAS' + struct.pack('<6I', 2, 1, 2, 4, 1, 5)
open(sys.argv[1], 'wb').write(head + levels + chunk + runs + points + names + b'Paris')
PY
    options=(-max_len=4096)
    ;;
  *)
    echo "run.sh: unknown fuzzer $name (pod, history, answer or atlas)" >&2
    exit 2
    ;;
esac
build-fuzz/tests/fuzz/${name}_fuzzer -max_total_time="$seconds" -print_final_stats=1 \
  "${options[@]}" "$corpus"
