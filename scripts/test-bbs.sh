#!/bin/sh
# The door inside two real boards, called by the scripted telnet callers of
# tests/bbs, both boards at once (their callers spend most of their time
# waiting on the game's clock):
# * ENiGMA½ from its source archive (beside the repository in ../shared/bbs,
#   or TAV_BBS_ARCHIVE), installed once into the build directory and kept
#   there, configured afresh on every run with telnet on a free loopback port
#   and the game on its doors menu;
# * WWIV from its source archive (../shared/bbs, or TAV_WWIV_ARCHIVE), built
#   once into the cache (scripts/build-wwiv.sh), a fresh board every run with
#   the game as its chains; wwivd listens on every address, so it runs in a
#   network namespace of its own with only loopback, the callers beside it:
#   made by root itself, by anyone else through a user namespace (unshare -r).
#   Its callers' output is kept in <build>/bbs/wwiv-test.log and shown once
#   ENiGMA½'s are done.
# TAV_BBS_BOARDS="enigma wwiv" (the default) picks the boards. The boards
# and every door they started are stopped at the end, also when a test fails.
# TAV_BBS_TRACE=<file> has every caller log each byte it sends and receives
# there (tests/bbs/telnet_caller.h).
# Usage: scripts/test-bbs.sh <build directory>
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: test-bbs.sh <build directory>}
case $build in /*) ;; *) build="$repo/$build" ;; esac

boards=${TAV_BBS_BOARDS:-enigma wwiv}
want() { case " $boards " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }
work="$build/bbs"
mkdir -p "$work"
work=$(cd "$work" && pwd -P)  # as /proc/PID/exe names the doors
board="$work/enigma-bbs"
door="$work/door"
wboard="$work/wwiv"
wdoor="$work/wwiv-door"

# Stops every process that runs one of the programs named: the doors a
# board started run in sessions of their own.
stop_programs() {
  for exe in /proc/[0-9]*/exe; do
    program=$(readlink "$exe" 2>/dev/null) || continue
    for name in "$@"; do
      [ "$program" = "$name" ] || continue
      pid=${exe#/proc/}
      kill -9 "${pid%/exe}" 2>/dev/null || :
    done
  done
}

# Root makes WWIV's network namespace itself; anyone else through a user
# namespace, which some systems do not allow. Said before anything is built.
if want wwiv; then
  if [ "$(id -u)" -eq 0 ]; then isolate="unshare -n"; else isolate="unshare -r -n"; fi
  command -v unshare >/dev/null 2>&1 || "$repo/scripts/install-bbs-deps.sh" "$work" >/dev/null
  if ! $isolate true 2>"$work/unshare.err"; then
    echo "test-bbs: WWIV's board test runs wwivd in a network namespace of its own, and" >&2
    echo "'$isolate' failed here: $(cat "$work/unshare.err")" >&2
    if [ "$(id -u)" -ne 0 ]; then
      echo "This system does not let an unprivileged user make a user namespace" >&2
      echo "(sysctl kernel.unprivileged_userns_clone=1, user.max_user_namespaces > 0," >&2
      echo "or AppArmor's kernel.apparmor_restrict_unprivileged_userns=0 allow it)." >&2
    fi
    echo "Run as root, allow user namespaces, or leave WWIV out: TAV_BBS_BOARDS=enigma" >&2
    exit 1
  fi
fi

nodedir=$("$repo/scripts/install-bbs-deps.sh" "$work")
PATH="$nodedir/bin:$PATH"
export PATH

# WWIV: a fresh board in its network namespace, its callers beside it.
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
  # The doors inherit the board's environment: the fixed seed makes every
  # game the same. No terminal of the developer's reaches the board.
  # shellcheck disable=SC2016
  $isolate sh -c '
    PATH="$PATH:/usr/sbin:/sbin"
    ip link set lo up || exit 1
    (cd "$1" && TAVREL_SEED=1 exec ./wwivd </dev/null >"$2/wwivd.out" 2>&1) &
    TAV_WWIV_PORT=2323 TAV_WWIV_DOOR="$3" "$4/tests/bbs_wwiv_board_test" $5 </dev/null
    status=$?
    kill $! 2>/dev/null
    exit $status' sh "$wboard" "$work" "$wdoor" "$build" "${TAV_WWIV_TEST_ARGS:-}" || {
    echo "the board's log: $wboard/logs/bbs.log and $work/wwivd.out" >&2
    return 1
  }
}

wwiv_pid=""
board_pid=""
stop_all() {
  status=$?
  trap - EXIT INT TERM
  if [ -n "$wwiv_pid" ]; then kill "$wwiv_pid" 2>/dev/null || :; fi
  if [ -n "$board_pid" ]; then
    kill "$board_pid" 2>/dev/null || :
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 "$board_pid" 2>/dev/null || break
      sleep 0.5
    done
    kill -9 "$board_pid" 2>/dev/null || :
  fi
  stop_programs "$door/tavrel" "$build/tests/bbs_wwiv_board_test" "$wdoor/tavrel" "$wboard/bbs" \
    "$wboard/wwivd"
  if [ "$status" -ne 0 ] && [ -n "$board_pid" ] && [ -f "$board/logs/enigma-bbs.log" ]; then
    echo "the board's log: $board/logs/enigma-bbs.log" >&2
  fi
  exit "$status"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

# The WWIV side runs beside ENiGMA½'s, its output into a log of its own.
if want wwiv; then
  if want enigma; then
    echo "WWIV's callers run beside ENiGMA½'s; their output: $work/wwiv-test.log"
    (test_wwiv) >"$work/wwiv-test.log" 2>&1 &
    wwiv_pid=$!
  else
    test_wwiv
    exit $?
  fi
fi

enigma_status=0
if want enigma; then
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
  (cd "$board" && TAVREL_SEED=1 exec node main.js </dev/null >"$work/board.out" 2>&1) &
  board_pid=$!

  # shellcheck disable=SC2086 # the test's arguments are words
  TAV_BBS_PORT=$port TAV_BBS_DOOR="$door" TAV_BBS_LOG="$board/logs/enigma-bbs.log" \
    "$build/tests/bbs_enigma_board_test" ${TAV_BBS_TEST_ARGS:-} || enigma_status=$?
fi

wwiv_status=0
if [ -n "$wwiv_pid" ]; then
  wait "$wwiv_pid" || wwiv_status=$?
  wwiv_pid=""
  echo
  echo "=== WWIV's callers"
  cat "$work/wwiv-test.log"
fi
[ "$enigma_status" -eq 0 ] || echo "test-bbs: ENiGMA½'s callers failed" >&2
[ "$wwiv_status" -eq 0 ] || echo "test-bbs: WWIV's callers failed" >&2
[ "$enigma_status" -eq 0 ] && [ "$wwiv_status" -eq 0 ]
