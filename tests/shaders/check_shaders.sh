#!/usr/bin/env bash
# Every shader the renderer builds, as GLSL ES 1.00 (GL ES 2.0 contexts) and
# 3.00 (3.0 ones), through the reference compiler: a GL ES 2.0 driver is far
# stricter than the software one the GL tests run on.
set -uo pipefail
dump=$1
validator=$(command -v glslangValidator) || { echo "glslangValidator missing (Debian glslang-tools)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$dump" "$work" || exit 1
failed=0 checked=0
for file in "$work"/es2/* "$work"/es3/*; do
  want="#version 100"
  [[ $file == */es3/* ]] && want="#version 300 es"
  first=$(head -n 1 "$file")
  if [ "$first" != "$want" ]; then
    echo "FAIL ${file#$work/}: starts with '$first', not '$want'"
    failed=$((failed + 1))
    continue
  fi
  if ! out=$("$validator" "$file" 2>&1); then
    echo "FAIL ${file#$work/}:"
    echo "$out"
    failed=$((failed + 1))
  fi
  checked=$((checked + 1))
done
# Both stages of each program must also agree on what passes between them.
for dir in "$work"/es2 "$work"/es3; do
  for vert in "$dir"/*.vert; do
    if ! out=$("$validator" -l "$vert" "${vert%.vert}.frag" 2>&1); then
      echo "FAIL linking ${vert#$work/}:"
      echo "$out"
      failed=$((failed + 1))
    fi
  done
done
[ "$checked" -ge 28 ] || { echo "only $checked shaders written"; exit 1; }
echo "$checked shaders checked, $failed failures"
[ "$failed" -eq 0 ]
