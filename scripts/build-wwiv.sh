#!/bin/sh
# Builds WWIV (bbs, wwivd, wwivconfig) from its source archive once and keeps
# it in the cache, outside the checkout:
#   ${TAV_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tavrel-tests}/wwiv-<sha>/
# where <sha> is the first 12 hex digits of the archive's sha256. Installs the
# Debian libraries it builds with when they are missing. Prints the cached
# directory (its source/ and build/ are below it).
# Usage: scripts/build-wwiv.sh ARCHIVE [JOBS]
set -e
archive=${1:?usage: build-wwiv.sh ARCHIVE [JOBS]}
jobs=${2:-2}
cache=${TAV_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tavrel-tests}
sha=$(sha256sum "$archive" | cut -c1-12)
dir="$cache/wwiv-$sha"

if [ -x "$dir/build/bbs/bbs" ] && [ -x "$dir/build/wwivd/wwivd" ] &&
   [ -x "$dir/build/wwivconfig/wwivconfig" ] && [ -f "$dir/built" ]; then
  echo "$dir"
  exit 0
fi

missing=""
for pkg in libfmt-dev libcereal-dev rapidjson-dev libcpp-httplib-dev nlohmann-json3-dev \
           libncurses-dev zlib1g-dev ninja-build cmake g++; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'ok installed' ||
    missing="$missing $pkg"
done
if [ -n "$missing" ]; then
  echo "installing:$missing" >&2
  # shellcheck disable=SC2086
  "$(dirname "$0")/apt-install.sh" $missing
fi

echo "building WWIV from $(basename "$archive") into $dir (a few minutes)" >&2
rm -rf "$dir"
mkdir -p "$dir/source" "$dir/build/include/cereal/external"
tar xzf "$archive" -C "$dir/source"
# Debian's cereal leaves out the rapidjson it bundles.
ln -s /usr/include/rapidjson "$dir/build/include/cereal/external/rapidjson"
# No vcpkg: the archive leaves out its toolchain file; Debian has the libraries.
{
  cmake -S "$dir/source/wwiv" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DWWIV_BUILD_TESTS=OFF -DWWIV_SSH_CRYPTLIB=OFF -DWWIV_ZIP_INSTALL_FILES=OFF \
    -DWWIV_INSTALL=OFF -DCMAKE_TOOLCHAIN_FILE=/dev/null -DCMAKE_CXX_FLAGS="-I$dir/build/include" \
    -DCMAKE_CXX_STANDARD_LIBRARIES="-lcpp-httplib -lpthread" &&
  ninja -C "$dir/build" -j "$jobs" bbs wwivd wwivconfig
} >"$dir/build.log" 2>&1 || {
  tail -40 "$dir/build.log" >&2
  echo "the WWIV build failed; its log is $dir/build.log" >&2
  exit 1
}
touch "$dir/built"
echo "$dir"
