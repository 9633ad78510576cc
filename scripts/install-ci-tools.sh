#!/bin/sh
# Installs what the checks beyond `make test` need, when it is missing:
# clang with libFuzzer (the fuzz targets), clang-tidy and clang-format.
# Says what it installs; installs no service.
set -e
missing=""
command -v clang++ >/dev/null 2>&1 || missing="$missing clang"
command -v clang-tidy >/dev/null 2>&1 || missing="$missing clang-tidy"
command -v run-clang-tidy >/dev/null 2>&1 || missing="$missing clang-tidy"
command -v clang-format >/dev/null 2>&1 || missing="$missing clang-format"
# libFuzzer's runtime comes with clang's runtime libraries.
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
  missing="$missing libclang-rt-dev"
[ -z "$missing" ] && exit 0

echo "installing the check tools:$missing"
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
