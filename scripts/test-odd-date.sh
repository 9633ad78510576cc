#!/bin/sh
# The end-to-end tests of a built tree run again with the clock of every
# process they start set to a date that breaks date assumptions, and running
# on from there (libfaketime). One date a day in turn, or the one given.
# Usage: scripts/test-odd-date.sh <build directory> ['YYYY-MM-DD hh:mm:ss']
set -e
build=${1:-build}
when=$2
if [ -z "$when" ]; then
  set -- "2027-03-31 23:59:30" "2028-02-29 12:00:00" "2027-12-31 23:59:45" "2027-06-15 09:00:00"
  turn=$(( $(date +%s) / 86400 % $# + 1 ))
  eval "when=\${$turn}"
fi
command -v faketime >/dev/null 2>&1 || {
  echo "test-odd-date: faketime is not installed (make test installs it)" >&2
  exit 1
}
echo "test-odd-date: the end-to-end tests with the clock at $when"
cd "$build"
# A sanitizer build accepts the library faketime preloads ahead of its own.
ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS} \
  faketime -f "@$when" ctest -L '^e2e$' --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 600
