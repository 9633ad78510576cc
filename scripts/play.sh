#!/bin/sh
# Local play at this terminal: prepares play/ in the repository (the sample
# configuration and the display files are copied in when missing, so a
# sysop's edits there survive) and runs the game there with no drop file.
# Usage: scripts/play.sh [build directory]
set -e
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build="$repo/$build" ;; esac
if [ ! -x "$build/tavrel" ]; then
  echo "no game at $build/tavrel: run 'make play' to build it" >&2
  exit 1
fi
mkdir -p "$repo/play"
for file in tavrel.cfg tavdoc.ans tavqhlp.ans tavqhlp.asc; do
  [ -e "$repo/play/$file" ] || cp "$repo/data/$file" "$repo/play/$file"
done
cd "$repo/play"
exec "$build/tavrel"
