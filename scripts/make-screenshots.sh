#!/bin/sh
# Regenerates the README's pictures in docs/screenshots: the end-to-end
# harness plays the built game as a caller and saves the caller's screen at
# the title, the Control Room, the top ten and a game at level 4 as CP437
# ANSI files; ansilove (installed with apt-get when missing, and said so)
# draws them with its IBM PC font.
# Usage: scripts/make-screenshots.sh [build directory]
set -e
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build="$repo/$build" ;; esac

"$repo/scripts/install-test-deps.sh" "$build"
if ! command -v ansilove >/dev/null 2>&1; then
  echo "make-screenshots: installing with apt-get: ansilove (draws ANSI files as PNG)"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y -q --no-install-recommends ansilove || {
    $sudo apt-get update -qq
    $sudo apt-get install -y -q --no-install-recommends ansilove
  }
fi
cmake -S "$repo" -B "$build" -DTAV_TESTS=ON >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target e2e_screenshots tavrel

work=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-shots-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/tests/e2e_screenshots" "$work"
mkdir -p "$repo/docs/screenshots"
for screen in title control-room top-ten level-4; do
  ansilove -q -o "$repo/docs/screenshots/$screen.png" "$work/$screen.ans"
  echo "make-screenshots: docs/screenshots/$screen.png"
done
