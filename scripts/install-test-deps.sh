#!/bin/sh
# Installs what the tests need beyond the compiler, CMake and GoogleTest,
# when it is missing: libvterm (renders what a caller's terminal shows) and
# the FidoNet tosser and mailer the league tests carry mail through.
set -e
missing=""
pkg-config --exists vterm 2>/dev/null || missing="$missing libvterm-dev"
command -v pkg-config >/dev/null 2>&1 || missing="$missing pkg-config"
command -v crashmail >/dev/null 2>&1 || missing="$missing crashmail"
command -v binkd >/dev/null 2>&1 || missing="$missing binkd"
[ -f /usr/include/benchmark/benchmark.h ] || missing="$missing libbenchmark-dev"
[ -z "$missing" ] && exit 0

echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  echo "need root (or sudo) to install:$missing" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get install -y --no-install-recommends $missing || {
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends $missing
}
