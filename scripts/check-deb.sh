#!/bin/sh
# Checks the built package as a sysop would use it: unpacked into a
# temporary root, its helper prepares a door directory of links to the
# package's programs (and keeps the sysop's configuration when run again,
# and finds nothing wrong with it), both programs answer --version,
# the manual pages are there, and local play starts in the door directory
# and leaves by Q.
# Usage: scripts/check-deb.sh [package build directory]
set -e
build=${1:-build-deb}
deb=$(ls "$build"/tavrel_*.deb | tail -n 1)
root=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-deb-XXXXXX")
trap 'rm -rf "$root"' EXIT
fail() { echo "check-deb: FAILED: $*" >&2; exit 1; }

dpkg-deb -x "$deb" "$root"
door="$root/bbs/doors/tavrel"
setup="$root/usr/games/tavrel-door-setup"
if "$setup" "$door" > /dev/null 2>&1; then fail "the helper left a door directory root's unasked"; fi
"$setup" --owner=root "$door"
for file in tavrel tavibbs tavrel.cfg tavdoc.ans tavqhlp.ans tavqhlp.asc start.sh INTERBBS.DOC \
  examples/DOOR.SYS examples/DOOR32.SYS; do
  [ -e "$door/$file" ] || fail "the helper did not put $file in the door directory"
done
for program in tavrel tavibbs; do
  [ "$(readlink -f "$door/$program")" = "$root/usr/lib/tavrel/$program" ] ||
    fail "$program in the door directory is no link to the package's"
done
printf '"Check Board"\n""\n0\n3\n""\n""\n3\n' > "$door/tavrel.cfg"
"$setup" --owner=root "$door" > /dev/null
"$setup" --check "$door" > /dev/null || fail "the helper's check finds fault with a fresh door"
head -n 1 "$door/tavrel.cfg" | grep -q 'Check Board' || fail "the helper overwrote tavrel.cfg"

version=$("$root/usr/games/tavrel" --version)
"$door/tavibbs" --version | grep -q "^tavibbs ${version#tavrel }$" || fail "tavibbs --version"
for page in man6/tavrel.6.gz man8/tavibbs.8.gz man1/tavrel-door-setup.1.gz; do
  gzip -t "$root/usr/share/man/$page" || fail "no manual page $page"
done

# Local play on a pseudo-terminal made by script(1): the name, then Q in the
# Control Room, then a key after the top ten.
(sleep 2; printf 'Pat Local\r'; sleep 2; printf 'Q'; sleep 2; printf ' '; sleep 3) |
  (cd "$door" && timeout 30 script -qfec ./tavrel /dev/null) > "$root/play.out" 2>&1 || true
grep -q 'Control Room' "$root/play.out" || fail "local play did not reach the Control Room"
grep -q 'Top' "$root/play.out" || fail "Q did not lead out through the top ten"
[ -s "$door/tavrel.lst" ] || fail "local play wrote no date file"
echo "check-deb: $(basename "$deb") unpacked, door directory prepared, $version played locally: ok"
