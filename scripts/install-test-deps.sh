#!/bin/sh
# Gets what the tests need beyond a compiler, make, CMake and git, and says
# what it does:
#   * installs with apt-get, only when missing: pkg-config, GoogleTest
#     (libgtest-dev), libvterm (the caller's terminal in the end-to-end tests),
#     faketime (a clock of the test's choosing for a program or a whole run)
#     and, with --bench only, Google Benchmark;
#   * unpacks the FidoNet tosser and mailer the league tests carry mail through
#     (Debian's crashmail and binkd) into <build>/tools, without installing
#     them: no system user, no service, nothing started. Only the shared
#     libraries they link against are installed, when missing.
# Usage: scripts/install-test-deps.sh [--bench] [build directory]
set -e
bench=no
if [ "$1" = "--bench" ]; then bench=yes; shift; fi
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build="$repo/$build" ;; esac
tools="$build/tools"

say() { echo "install-test-deps: $*"; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }

if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  SUDO="none"
fi
export DEBIAN_FRONTEND=noninteractive

updated=no
update_once() {
  [ $updated = yes ] && return 0
  say "apt-get update (the package lists)"
  $SUDO apt-get update -qq
  updated=yes
}

# apt-get install of the packages named, each with the reason it is needed.
apt_install() {
  [ -z "$1" ] && return 0
  if [ "$SUDO" = "none" ]; then
    echo "install-test-deps: need root (or sudo) to install:$1" >&2
    exit 1
  fi
  say "installing with apt-get:$1"
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -q --no-install-recommends $1 || {
    update_once
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -q --no-install-recommends $1
  }
}

missing=""
want() {
  if ! installed "$1"; then
    say "needs $1: $2"
    missing="$missing $1"
  fi
}
want pkg-config "finds libvterm"
[ -f /usr/include/gtest/gtest.h ] || want libgtest-dev "GoogleTest, every test is written with it"
want libvterm-dev "renders what a caller's terminal shows in the end-to-end tests"
want faketime "sets the clock of the programs a test starts, and of a run at a chosen date"
[ $bench = yes ] && want libbenchmark-dev "Google Benchmark, for make bench only"

# The tosser and the mailer: their packages are downloaded and unpacked, not
# installed. binkd's package would add a system user and start a daemon on
# the binkp port; the tests start their own copy on loopback and stop it.
fetch_tools=no
for tool in bin/crashmail sbin/binkd; do
  [ -x "$tools/root/usr/$tool" ] || fetch_tools=yes
done
if [ $fetch_tools = yes ]; then
  # The libraries they link against (binkd: libperl) are plain libraries.
  for package in crashmail binkd; do
    candidate=$(apt-cache policy "$package" 2>/dev/null | sed -n 's/^ *Candidate: //p')
    if [ -z "$candidate" ] || [ "$candidate" = "(none)" ]; then update_once; fi
    for library in $(apt-cache depends --important "$package" | sed -n 's/^ *Depends: \(lib[^ <]*\)$/\1/p'); do
      case " $missing " in *" $library "*) continue ;; esac
      installed "$library" || { say "needs $library: $package links against it"; missing="$missing $library"; }
    done
  done
fi

apt_install "$missing"

if [ $fetch_tools = yes ]; then
  say "unpacking crashmail and binkd into $tools (not installed: no user, no service)"
  rm -rf "$tools/root"
  mkdir -p "$tools/root"
  # Downloaded in a directory of its own under /tmp, which apt's download
  # user (_apt, when run as root) can reach and own: a build directory in a
  # private home may be out of its reach.
  debs=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-debs-XXXXXX")
  if [ "$(id -u)" -eq 0 ] && getent passwd _apt >/dev/null 2>&1; then
    chown _apt "$debs"
  fi
  (cd "$debs" && apt-get download -q crashmail binkd) || {
    update_once
    (cd "$debs" && apt-get download -q crashmail binkd)
  }
  for deb in "$debs"/*.deb; do
    dpkg-deb -x "$deb" "$tools/root"
  done
  rm -rf "$debs"
  for tool in bin/crashmail sbin/binkd; do
    [ -x "$tools/root/usr/$tool" ] || { echo "install-test-deps: no $tool in the package" >&2; exit 1; }
  done
fi
say "ready (tosser and mailer: $tools/root/usr/bin/crashmail, $tools/root/usr/sbin/binkd)"
