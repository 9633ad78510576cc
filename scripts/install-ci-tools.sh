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
# shellcheck disable=SC2086
"$(dirname "$0")/apt-install.sh" $missing
