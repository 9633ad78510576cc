#!/bin/sh
# Runs every benchmark built in the given build directory. The benchmarks
# need Google Benchmark, and the emulator's is measured beside libvterm: when
# either is missing, the test dependencies are installed and the benchmarks
# configured and built again before they run. They print figures and
# assert nothing.
set -e
build="${1:-build-bench}"
root="$(cd "$(dirname "$0")/.." && pwd)"

have_deps() {
  pkg-config --exists vterm 2>/dev/null && [ -f /usr/include/benchmark/benchmark.h ]
}

if ! have_deps; then
  "$root/scripts/install-test-deps.sh" --bench "$build"
  cmake -S "$root" -B "$build" >/dev/null
  targets=""
  for source in "$root"/bench/*_bench.cpp; do
    if [ -f "$source" ]; then targets="$targets $(basename "$source" .cpp)"; fi
  done
  if [ -n "$targets" ]; then
    cmake --build "$build" -j "${JOBS:-$(nproc)}" --target $targets
  fi
fi

found=0
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b"
done
[ "$found" -eq 1 ] || echo "no benchmarks built"
