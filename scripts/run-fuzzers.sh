#!/bin/sh
# Builds every fuzz target with clang and libFuzzer (AddressSanitizer and
# UBSan on) in <build dir> and runs each for <seconds> from its seed corpus,
# as many at once as there are cores. A crash fails the run; the input that
# crashed is kept in tests/fuzz/corpus/<target>/ as a regression case (the
# ordinary tests replay it from then on) and printed in base64, so it can be
# taken from a CI log too.
#   scripts/run-fuzzers.sh [build dir] [seconds]
set -e
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-30}
CC=clang CXX=clang++ cmake -S . -B "$build" -DTAV_FUZZ=ON -DTAV_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=$(ls tests/fuzz/*_fuzzer.cpp | xargs -n1 basename | sed 's/\.cpp$//')
# shellcheck disable=SC2086
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target $targets

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in "$build"/fuzz/*_fuzzer; do
  echo "$target"
done | xargs -P "$(nproc)" -I{} sh -c '
  target={}; name=$(basename "$target" _fuzzer); out="$1/$name"
  mkdir -p "$out/corpus" "$out/crash"
  if "$target" -max_total_time="$2" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$out/crash/" "$out/corpus" "tests/fuzz/corpus/$name" \
       >"$out/log" 2>&1; then
    echo "fuzz $name: $(sed -n "s/^Done \([0-9]*\) runs.*/\1/p" "$out/log") runs, no crash"
  else
    echo "fuzz $name: FAILED"; tail -30 "$out/log"
    for input in "$out"/crash/*; do
      [ -f "$input" ] || continue
      kept="tests/fuzz/corpus/$name/regression-$(sha1sum "$input" | cut -c1-12)"
      cp "$input" "$kept"
      echo "input kept as $kept; base64:"; base64 "$input"
    done
    exit 1
  fi' sh "$work" "$seconds"
