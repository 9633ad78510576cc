#!/bin/sh
# The package route of a board that runs as its own user, in a fresh
# Debian 12 root (debootstrap, cached): install the .deb, make the board's
# user bbs, set up a door owned by bbs, a caller over stdio and one over a
# DOOR32.SYS socket as bbs, tavibbs SETUP, SETUPHUB and an exchange as bbs,
# an upgrade to a rebuilt package that a playing node survives and the door
# picks up, then remove and purge. Needs root (chroot, mounts); not part of
# `make test`. Usage: scripts/test-package.sh [package build directory]
set -e
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-deb}
case $build in /*) ;; *) build="$repo/$build" ;; esac
say() { printf 'test-package: %s\n' "$*"; }
fail() { printf 'test-package: FAILED: %s\n' "$*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "needs root (debootstrap, chroot and mounts): sudo make test-package"

need() {
  command -v "$1" >/dev/null 2>&1 && return
  say "installing $2 for $3"
  "$repo/scripts/apt-install.sh" "$2"
}
need debootstrap debootstrap "the fresh Debian 12 root"
need lintian lintian "the package's check (no errors or warnings)"
need perl perl-base "the scripted callers"

# The fresh root, made once and kept outside the checkout; each run works on
# a copy of it.
cache=${TAV_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tavrel-tests}
recipe="debootstrap --variant=minbase bookworm http://deb.debian.org/debian"
base="$cache/debian12-root-$(printf '%s\n' "$recipe" | sha256sum | cut -c1-12)"
if [ ! -d "$base" ]; then
  say "making a Debian 12 root in $base (once)"
  mkdir -p "$cache"
  rm -rf "$base.tmp"
  # shellcheck disable=SC2086 # the recipe is words
  set -- $recipe
  "$1" "$2" "$3" "$base.tmp" "$4" > "$cache/debootstrap.log" 2>&1 ||
    fail "debootstrap failed: see $cache/debootstrap.log"
  mv "$base.tmp" "$base"
fi

# Two packages of one release from one build: revision 1, and 2 for the
# upgrade (the same programs, installed anew).
mkdir -p "$build"
packages="$build/package-test"
rm -rf "$packages"
mkdir -p "$packages"
for release in 1 2; do
  make -C "$repo" --no-print-directory deb DEB_BUILD="$build" DEB_RELEASE="$release" \
    > "$packages/make-deb-$release.log" 2>&1 ||
    fail "make deb DEB_RELEASE=$release: see $packages/make-deb-$release.log"
  cp "$build"/tavrel_*-"$release"_*.deb "$packages/"
done
# make deb has failed above on any lintian error or warning.
deb1=$(ls "$packages"/tavrel_*-1_*.deb)
deb2=$(ls "$packages"/tavrel_*-2_*.deb)

work=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-package-XXXXXX")
root="$work/root"
cleanup() {
  for mount in dev/pts dev proc; do
    umount "$root/$mount" 2>/dev/null || umount -l "$root/$mount" 2>/dev/null || true
  done
  # Never into a mount still there: that would be the host's own /dev.
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
cp -a "$base" "$root"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp "$deb1" "$deb2" "$root/tmp/"
cp "$repo/scripts/package-caller.pl" "$work/"

path=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin:/usr/games
in_root() { chroot "$root" env PATH=$path "$@"; }
as_bbs() { chroot --userspec=bbs:bbs "$root" env PATH=$path HOME=/bbs "$@"; }
door=/bbs/doors/tavrel
play_caller() { perl "$work/package-caller.pl" "$@"; }
owner_of() { in_root stat -c %U "$1"; }

say "installing $(basename "$deb1")"
in_root apt-get install -y -q "/tmp/$(basename "$deb1")" > "$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get install"; }
in_root useradd --system --create-home --home-dir /bbs --shell /bin/sh bbs

# A root-owned door is refused unless asked for; the parent's owner is taken.
if in_root tavrel-door-setup /srv/tavrel > "$work/refused.txt" 2>&1; then
  fail "a door under root's /srv was set up root's unasked"
fi
grep -q -- "--owner=bbs" "$work/refused.txt" || fail "the refusal does not say how: $(cat "$work/refused.txt")"
in_root tavrel-door-setup "$door" > "$work/setup.txt" || fail "tavrel-door-setup"
grep -q "start.sh /path/to/node/DOOR.SYS" "$work/setup.txt" || fail "no next steps printed"
for file in "$door" "$door/tavrel.cfg" "$door/examples/DOOR.SYS"; do
  [ "$(owner_of "$file")" = bbs ] || fail "$file is $(owner_of "$file")'s, not bbs's"
done
[ "$(in_root readlink -f "$door/tavibbs")" = /usr/lib/tavrel/tavibbs ] || fail "the door's tavibbs is no link to the package's"
[ "$(owner_of /usr/lib/tavrel/tavibbs)" = root ] || fail "the package's programs are not root's"
if as_bbs sh -c ": > /usr/lib/tavrel/tavibbs" 2>/dev/null; then fail "bbs can change the package's tavibbs"; fi
printf '"Package Test BBS"\r\n""\r\n0\r\n3\r\n""\r\n""\r\n3\r\n' > "$work/cfg"
as_bbs sh -c "cat > $door/tavrel.cfg" < "$work/cfg"
as_bbs tavrel-door-setup --check "$door" > "$work/check.txt" || { cat "$work/check.txt"; fail "the self-check finds fault"; }
# A file root left in the door (the fault of a door set up as root) is
# named by the self-check, and setting the door up again gives it to bbs.
in_root sh -c "echo 'left by root' > $door/tavrel.err"
# What else the sysop keeps in the directory keeps its owner.
in_root sh -c "mkdir -p $door/sysop-notes && echo mine > $door/sysop-notes/todo.txt"
if as_bbs tavrel-door-setup --check "$door" > "$work/check.txt"; then fail "the self-check missed root's tavrel.err"; fi
grep -q "WRONG: bbs cannot write $door/tavrel.err (owner root)" "$work/check.txt" ||
  fail "the self-check did not name root's file: $(cat "$work/check.txt")"
in_root tavrel-door-setup "$door" > /dev/null
as_bbs tavrel-door-setup --check "$door" > "$work/check.txt" || fail "set up again, the door still has root's files"
for file in "$door/sysop-notes" "$door/sysop-notes/todo.txt"; do
  [ "$(owner_of "$file")" = root ] || fail "setting the door up gave the sysop's $file to $(owner_of "$file")"
done
rm -rf "$root$door/tavrel.err" "$root$door/sysop-notes"
say "door set up as bbs's, self-check clean"

# The board's callers, as bbs: DOOR.SYS on stdio, DOOR32.SYS on a socket.
mkdir -p "$root/bbs/node1" "$root/bbs/node2"
cp "$repo/data/examples/DOOR.SYS" "$root/bbs/node1/DOOR.SYS"
printf '2\r\n3\r\n38400\r\nPackage Test BBS\r\n1\r\nSue Socket\r\nsue\r\n100\r\n60\r\n1\r\n2\r\n' \
  > "$root/bbs/node2/DOOR32.SYS"
play_caller --stdio '?Control Room' '>T' '?Press any key' '> ' '?Control Room' '>Q' '?Top' '> ' -- \
  chroot --userspec=bbs:bbs "$root" /bbs/doors/tavrel/start.sh /bbs/node1/DOOR.SYS ||
  fail "the stdio caller (exit $?)"
play_caller --socket '?Control Room' '>Q' '?Top' '> ' -- \
  chroot --userspec=bbs:bbs "$root" /bin/sh -c "cd $door && exec ./tavrel /bbs/node2/DOOR32.SYS" ||
  fail "the socket caller (exit $?)"
[ ! -e "$root$door/tavrel.err" ] || fail "the calls logged errors: $(cat "$root$door/tavrel.err")"
for file in tavrel.lst tavrel.lck; do
  [ "$(owner_of "$door/$file")" = bbs ] || fail "$file is not bbs's"
done
say "a stdio caller and a socket caller played as bbs"

# The league as bbs: a coordinator with one downlink, and one exchange of
# a month in which the sample caller has earned pay.
printf '"Sam Sample",700,1,1,"%s"\r\n' "$(date +%m-%d-%Y)" > "$work/score"
as_bbs sh -c "cat >> $door/tavrel.sco" < "$work/score"
printf 'TAVREL001\n1:1/1\n/bbs/ftn/net\n/bbs/ftn/in\nSpringfield\nIL\nY\nY\n' > "$work/setup.answers"
printf 'A\n002\nSecond BBS\n1:1/2\nN\nE\n' > "$work/setuphub.answers"
as_bbs mkdir -p /bbs/ftn/net /bbs/ftn/in
as_bbs sh -c "cd $door && ./tavibbs SETUP" < "$work/setup.answers" > "$work/setup.out" 2>&1 ||
  fail "tavibbs SETUP as bbs: $(cat "$work/setup.out")"
head -n 1 "$root$door/ibbs.cfg" | grep -q TAVREL001 || fail "SETUP wrote no ibbs.cfg: $(cat "$work/setup.out")"
as_bbs sh -c "cd $door && ./tavibbs SETUPHUB" < "$work/setuphub.answers" > "$work/setuphub.out" 2>&1 ||
  fail "tavibbs SETUPHUB as bbs"
if in_root sh -c "cd $door && tavibbs BOTH" > "$work/root-both.out" 2>&1; then
  fail "root's tavibbs ran in bbs's door directory"
fi
as_bbs sh -c "cd / && tavibbs --version" > /dev/null || fail "tavibbs --version outside a door"
if as_bbs sh -c "cd /bbs && tavibbs BOTH" > "$work/nowhere.out" 2>&1; then fail "tavibbs ran outside a door"; fi
grep -q "found no tavrel.cfg in /bbs" "$work/nowhere.out" || fail "tavibbs outside a door: $(cat "$work/nowhere.out")"
grep -q "run tavibbs as bbs, not as root" "$work/root-both.out" || fail "root's tavibbs: $(cat "$work/root-both.out")"
if as_bbs sh -c "cd /bbs && tavrel" > "$work/nowhere.out" 2>&1; then fail "tavrel played outside a door"; fi
grep -q "tavrel: found no tavrel.cfg in /bbs" "$work/nowhere.out" || fail "tavrel outside a door: $(cat "$work/nowhere.out")"
as_bbs sh -c "cd $door && tavibbs BOTH" > "$work/both.out" 2>&1 || fail "tavibbs BOTH as bbs (exit $?): $(cat "$work/both.out")"
[ -s "$root$door/RAVAVAZ.ANS" ] || fail "the exchange wrote no league bulletin: $(cat "$work/both.out")"
ls "$root/bbs/ftn/net/"*.msg > /dev/null 2>&1 || fail "the exchange left no netmail for the downlink"
[ ! -e "$root$door/ravavaz.log" ] || fail "the exchange logged: $(cat "$root$door/ravavaz.log")"
[ "$(owner_of "$door/RAVAVAZ.ANS")" = bbs ] || fail "the bulletin is not bbs's"
say "tavibbs SETUP, SETUPHUB and BOTH ran as bbs"

# The upgrade: a node playing through it keeps its program and ends well;
# the next call runs the new one, through the same link.
old=$(stat -c %i "$root/usr/lib/tavrel/tavrel")
rm -f "$work/up" "$work/upgraded"
play_caller --stdio '?Control Room' "mark:$work/up" "wait:$work/upgraded" '>Q' '?Top' '> ' -- \
  chroot --userspec=bbs:bbs "$root" /bbs/doors/tavrel/start.sh /bbs/node1/DOOR.SYS &
playing=$!
for _ in $(seq 300); do [ -e "$work/up" ] && break; sleep 0.1; done
[ -e "$work/up" ] || fail "the node never reached the Control Room"
say "upgrading to $(basename "$deb2") while a node plays"
in_root apt-get install -y -q "/tmp/$(basename "$deb2")" > "$work/apt2.log" 2>&1 ||
  { cat "$work/apt2.log"; fail "the upgrade"; }
touch "$work/upgraded"
wait "$playing" || fail "the node that played through the upgrade (exit $?)"
[ "$(in_root dpkg-query -W -f '${Version}' tavrel)" = "$(dpkg-deb -f "$deb2" Version)" ] || fail "not upgraded"
new=$(stat -c %i "$root/usr/lib/tavrel/tavrel")
[ "$old" != "$new" ] || fail "the upgrade left the old program in place"
[ "$(in_root stat -L -c %i "$door/tavrel")" = "$new" ] || fail "the door does not run the new program"
play_caller --stdio '?Control Room' '>Q' '?Top' '> ' -- \
  chroot --userspec=bbs:bbs "$root" /bbs/doors/tavrel/start.sh /bbs/node1/DOOR.SYS ||
  fail "a caller after the upgrade"
say "the door picked up the upgrade; the node playing through it ended normally"

# Remove and purge (a package without configuration files is gone after
# the remove already): the package's files go, the board's stay.
in_root apt-get remove -y -q tavrel > "$work/remove.log" 2>&1 || fail "apt-get remove"
[ ! -e "$root/usr/lib/tavrel/tavrel" ] || fail "remove left the programs"
in_root dpkg --purge tavrel > "$work/purge.log" 2>&1 || fail "dpkg --purge: $(cat "$work/purge.log")"
if in_root dpkg-query -W tavrel > /dev/null 2>&1; then fail "purge left the package known"; fi
for file in tavrel.cfg tavrel.lst ibbs.cfg RAVAVAZ.ANS; do
  [ -e "$root$door/$file" ] || fail "remove or purge took the board's $file"
done
say "removed and purged; the board's files are kept: ok"
