#!/bin/sh
# Runs every benchmark built in the given build directory.
set -e
build="${1:-build-bench}"
found=0
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b"
done
[ "$found" -eq 1 ] || echo "no benchmarks built"
