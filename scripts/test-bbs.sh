#!/bin/sh
# The door inside two real boards, called by the scripted telnet callers of
# tests/bbs:
# * ENiGMA½ from its source archive (beside the repository in ../shared/bbs,
#   or TAV_BBS_ARCHIVE), installed once into the build directory and kept
#   there, configured afresh on every run with telnet on a free loopback port
#   and the game on its doors menu;
# * WWIV from its source archive (../shared/bbs, or TAV_WWIV_ARCHIVE), built
#   once into the cache (scripts/build-wwiv.sh), a fresh board every run with
#   the game as its chains; wwivd listens on every address, so it runs in a
#   network namespace of its own with only loopback, the callers beside it.
#   Not yet among the defaults: its scripted new user does not get past
#   WWIV's screen-size question (the board stops reading the caller's keys
#   there), so its tests do not reach the door yet.
# TAV_BBS_BOARDS="enigma wwiv" picks the boards (default: enigma). The boards
# and every door they started are stopped at the end, also when a test fails.
# Usage: scripts/test-bbs.sh <build directory>
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: test-bbs.sh <build directory>}
case $build in /*) ;; *) build="$repo/$build" ;; esac

boards=${TAV_BBS_BOARDS:-enigma}
work="$build/bbs"
mkdir -p "$work"
work=$(cd "$work" && pwd -P)  # as /proc/PID/exe names the doors
board="$work/enigma-bbs"
door="$work/door"
wboard="$work/wwiv"
wdoor="$work/wwiv-door"

# The doors a board started run in sessions of their own: stopped by the
# program they run.
stop_doors() {
  for exe in /proc/[0-9]*/exe; do
    case $(readlink "$exe" 2>/dev/null) in
      "$1/tavrel" | "$wboard/bbs" | "$wboard/wwivd") ;;
      *) continue ;;
    esac
    pid=${exe#/proc/}
    kill -9 "${pid%/exe}" 2>/dev/null || :
  done
}

# WWIV: the board in a network namespace of its own, the callers beside it.
test_wwiv() {
  warchive=${TAV_WWIV_ARCHIVE:-}
  if [ -z "$warchive" ]; then
    for candidate in "$repo"/../shared/bbs/wwiv-*.tar.gz; do warchive=$candidate; done
  fi
  [ -f "$warchive" ] || { echo "no WWIV source archive in $repo/../shared/bbs" >&2; return 1; }
  [ -x "$build/tests/bbs_wwiv_board_test" ] || { echo "build bbs_wwiv_board_test first" >&2; return 1; }
  wwiv=$("$repo/scripts/build-wwiv.sh" "$warchive" "${JOBS:-2}")
  rm -rf "$wboard" "$wdoor"
  mkdir -p "$wboard"
  for part in data gfiles menus regions zip-city scripts; do
    cp -R "$wwiv/source/wwiv/install/$part" "$wboard/"
  done
  cp "$wwiv/source/wwiv/install/inifiles/"* "$wboard/"
  cp "$wwiv/build/bbs/bbs" "$wwiv/build/wwivd/wwivd" "$wwiv/build/wwivconfig/wwivconfig" "$wboard/"
  (cd "$wboard" && ./wwivconfig --initialize </dev/null >"$work/wwiv-initialize.log" 2>&1) || {
    cat "$work/wwiv-initialize.log" >&2
    return 1
  }
  "$repo/scripts/install-door.sh" "$build" "$repo/data" "$wdoor" >/dev/null
  sed -i '1s/.*/"Tavrel Test Board"/' "$wdoor/tavrel.cfg"
  node "$repo/tests/bbs/wwiv_configure.js" "$wboard" 2323 "$wdoor"
  # Root makes the namespace itself; anyone else through a user namespace.
  if [ "$(id -u)" -eq 0 ]; then isolate="unshare -n"; else isolate="unshare -r -n"; fi
  # shellcheck disable=SC2016
  $isolate sh -c '
    ip link set lo up || exit 1
    (cd "$1" && TAVREL_SEED=1 exec ./wwivd >"$2/wwivd.out" 2>&1) &
    TAV_WWIV_PORT=2323 TAV_WWIV_DOOR="$3" "$4/tests/bbs_wwiv_board_test" $5
    status=$?
    kill $! 2>/dev/null
    exit $status' sh "$wboard" "$work" "$wdoor" "$build" "${TAV_WWIV_TEST_ARGS:-}" || {
    echo "the board's log: $wboard/logs/bbs.log and $work/wwivd.out" >&2
    stop_doors "$wdoor"
    return 1
  }
  stop_doors "$wdoor"
}

nodedir=$("$repo/scripts/install-bbs-deps.sh" "$work")
PATH="$nodedir/bin:$PATH"
export PATH

case " $boards " in
  *" enigma "*) ;;
  *)
    test_wwiv
    exit $?
    ;;
esac

archive=${TAV_BBS_ARCHIVE:-}
if [ -z "$archive" ]; then
  for candidate in "$repo"/../shared/bbs/enigma-bbs-*.tar.gz; do archive=$candidate; done
fi
[ -f "$archive" ] || { echo "no ENiGMA½ source archive in $repo/../shared/bbs" >&2; exit 1; }
[ -x "$build/tests/bbs_enigma_board_test" ] || { echo "build bbs_enigma_board_test first" >&2; exit 1; }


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
  stop_doors "$door"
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

case " $boards " in
  *" wwiv "*) test_wwiv ;;
esac
