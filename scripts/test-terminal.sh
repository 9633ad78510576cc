#!/bin/sh
# The door in its callers' own terminal programs: SyncTERM, built from its
# source archive (beside the repository in ../shared/term, or
# TAV_TERM_ARCHIVE) once into the tests' cache outside the checkout, and
# Debian's telnet, each run in a private tmux by the callers' terminal test
# of tests/terminal. What is missing (tmux, telnet, ncurses for the build)
# is installed with apt-get.
# Usage: scripts/test-terminal.sh <build directory>
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: test-terminal.sh <build directory>}
case $build in /*) ;; *) build="$repo/$build" ;; esac

archive=${TAV_TERM_ARCHIVE:-}
if [ -z "$archive" ]; then
  for candidate in "$repo"/../shared/term/syncterm-*.tar.gz; do archive=$candidate; done
fi
[ -f "$archive" ] || { echo "no SyncTERM source archive in $repo/../shared/term" >&2; exit 1; }
test_binary="$build/tests/terminal_callers_test"
[ -x "$test_binary" ] || { echo "build terminal_callers_test first" >&2; exit 1; }

missing=""
command -v tmux >/dev/null 2>&1 || missing="$missing tmux"
command -v telnet >/dev/null 2>&1 || missing="$missing telnet"
command -v cmake >/dev/null 2>&1 || missing="$missing cmake"
command -v make >/dev/null 2>&1 || missing="$missing make"
[ -f /usr/include/ncurses.h ] || missing="$missing libncurses-dev"
if [ -n "$missing" ]; then
  echo "installing for the terminal test:$missing (tmux and telnet are the callers' side," \
    "ncurses SyncTERM's output)" >&2
  # shellcheck disable=SC2086
  "$repo/scripts/apt-install.sh" $missing
fi

# One build per archive, kept outside the checkout so that a clean checkout
# reuses it; made in a scratch directory and moved into place only when done.
sha=$(sha256sum "$archive" | cut -c1-12)
cache=${TAV_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tavrel-tests}
dir="$cache/syncterm-$sha"
syncterm="$dir/build/syncterm"
if [ ! -x "$syncterm" ]; then
  echo "building SyncTERM from $(basename "$archive") into $dir (several minutes, once)"
  mkdir -p "$cache"
  scratch=$(mktemp -d "$cache/syncterm-$sha.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  tar -xzf "$archive" -C "$scratch"
  cmake -S "$scratch/src/syncterm" -B "$scratch/build" -DCMAKE_BUILD_TYPE=Release \
    -DWITHOUT_SDL=ON -DWITHOUT_X11=ON -DWITHOUT_WAYLAND=ON -DWITHOUT_CRYPTO=ON \
    -DWITHOUT_DEUCESSH=ON -DWITHOUT_JPEG_XL=ON -DWITHOUT_OOII=ON -DWITHOUT_SNDFILE=ON \
    -DWITHOUT_ALSA=ON -DWITHOUT_PULSEAUDIO=ON -DWITHOUT_PORTAUDIO=ON -DWITHOUT_OSS=ON \
    >"$scratch/cmake.log" 2>&1 || { tail -30 "$scratch/cmake.log" >&2; exit 1; }
  make -C "$scratch/build" -j "${JOBS:-$(nproc)}" syncterm >"$scratch/make.log" 2>&1 ||
    { tail -30 "$scratch/make.log" >&2; exit 1; }
  rm -rf "$dir"
  mv "$scratch" "$dir"
  trap - EXIT
fi

TAVREL_SYNCTERM="$syncterm" "$test_binary"
