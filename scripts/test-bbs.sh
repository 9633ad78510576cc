#!/bin/sh
# The door inside a real board: ENiGMA½ from its source archive (beside the
# repository in ../shared/bbs, or TAV_BBS_ARCHIVE), installed once into the
# build directory and kept there, configured afresh on every run with telnet
# on a free loopback port and the game on its doors menu, then called by the
# scripted telnet callers of tests/bbs. The board and every door it started
# are stopped at the end, also when the test fails.
# Usage: scripts/test-bbs.sh <build directory>
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: test-bbs.sh <build directory>}
case $build in /*) ;; *) build="$repo/$build" ;; esac

archive=${TAV_BBS_ARCHIVE:-}
if [ -z "$archive" ]; then
  for candidate in "$repo"/../shared/bbs/enigma-bbs-*.tar.gz; do archive=$candidate; done
fi
[ -f "$archive" ] || { echo "no ENiGMA½ source archive in $repo/../shared/bbs" >&2; exit 1; }
[ -x "$build/tests/bbs_enigma_board_test" ] || { echo "build bbs_enigma_board_test first" >&2; exit 1; }

work="$build/bbs"
board="$work/enigma-bbs"
door="$work/door"
mkdir -p "$work"
work=$(cd "$work" && pwd -P)  # as /proc/PID/exe names the doors
board="$work/enigma-bbs"
door="$work/door"

nodedir=$("$repo/scripts/install-bbs-deps.sh" "$work")
PATH="$nodedir/bin:$PATH"
export PATH

# The installed board is kept while the archive, Node.js and the way it is
# installed stay the same (raise the number when the steps below change).
recipe="$(basename "$archive") node $(node --version) package $(cksum <"$repo/tests/bbs/enigma_package.js") steps 1"
if [ "$(cat "$work/installed" 2>/dev/null)" != "$recipe" ]; then
  echo "installing ENiGMA½ from $(basename "$archive") (a few minutes)"
  rm -rf "$board" "$work/installed"
  tar xzf "$archive" -C "$work"
  node "$repo/tests/bbs/enigma_package.js" "$board"
  # Serially (--foreground-scripts): node-gyp builds in parallel trip over
  # each other's build/node_gyp_bins.
  (cd "$board" && npm_config_nodedir="$nodedir" npm install --foreground-scripts --no-audit \
    --no-fund >"$work/npm-install.log" 2>&1) || {
    tail -40 "$work/npm-install.log" >&2
    echo "npm install failed; the whole log is $work/npm-install.log" >&2
    exit 1
  }
  # buffers 0.1.1 reads a Buffer with .get(), which Node.js no longer has.
  sed -i 's/this\.buffers\[pos\.buf\]\.get(pos\.offset)/this.buffers[pos.buf][pos.offset]/' \
    "$board/node_modules/buffers/index.js"
  grep -q 'this.buffers\[pos.buf\]\[pos.offset\]' "$board/node_modules/buffers/index.js"
  echo "$recipe" >"$work/installed"
fi

board_pid=""
stop_all() {
  status=$?
  trap - EXIT INT TERM
  if [ -n "$board_pid" ]; then
    kill "$board_pid" 2>/dev/null || :
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 "$board_pid" 2>/dev/null || break
      sleep 0.5
    done
    kill -9 "$board_pid" 2>/dev/null || :
  fi
  # Doors the board started run in sessions of their own.
  for exe in /proc/[0-9]*/exe; do
    [ "$(readlink "$exe" 2>/dev/null)" = "$door/tavrel" ] || continue
    pid=${exe#/proc/}
    kill -9 "${pid%/exe}" 2>/dev/null || :
  done
  if [ "$status" -ne 0 ] && [ -f "$board/logs/enigma-bbs.log" ]; then
    echo "the board's log: $board/logs/enigma-bbs.log" >&2
  fi
  exit "$status"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

# A fresh board and door every run: no users, no scores from the last one.
rm -rf "$board/config" "$board/db" "$board/logs" "$board/drop" "$board/mail" "$door"
tar xzf "$archive" -C "$work" enigma-bbs/config
"$repo/scripts/install-door.sh" "$build" "$repo/data" "$door" >/dev/null
sed -i '1s/.*/"Tavrel Test Board"/' "$door/tavrel.cfg"  # the board's name, as a sysop sets it
port=$(node -e 'const s = require("net").createServer();
  s.listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); });')
node "$repo/tests/bbs/enigma_configure.js" "$board" "$port" "$door"

# The doors inherit the board's environment: the fixed seed makes every
# game the same, so a game's length is known.
(cd "$board" && TAVREL_SEED=1 exec node main.js >"$work/board.out" 2>&1) &
board_pid=$!

TAV_BBS_PORT=$port TAV_BBS_DOOR="$door" TAV_BBS_LOG="$board/logs/enigma-bbs.log" \
  "$build/tests/bbs_enigma_board_test" ${TAV_BBS_TEST_ARGS:-}
