#!/bin/sh
# The web pages in a real browser: the pages as the game and the league
# utility write them (web_write_pages), opened in Debian's headless Chromium
# by tests/web/check_pages.py. Installs the browser (chromium-headless-shell,
# else chromium) and python3 when missing; the screenshots it takes are left
# in <build>/web/screenshots.
# Usage: scripts/test-web.sh <build directory>
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: test-web.sh <build directory>}
case $build in /*) ;; *) build="$repo/$build" ;; esac
[ -x "$build/tests/web_write_pages" ] || { echo "build web_write_pages first" >&2; exit 1; }

browser=""
for candidate in /usr/bin/chromium-headless-shell /usr/bin/chromium; do
  [ -x "$candidate" ] && { browser=$candidate; break; }
done
missing=""
if [ -z "$browser" ]; then
  # About 200 MB; the headless shell where Debian has it, the whole browser
  # otherwise.
  if apt-cache show chromium-headless-shell >/dev/null 2>&1; then
    echo "installing chromium-headless-shell: the browser that opens the pages"
    missing="chromium-headless-shell"
    browser=/usr/bin/chromium-headless-shell
  else
    echo "installing chromium: the browser that opens the pages"
    missing="chromium"
    browser=/usr/bin/chromium
  fi
fi
if ! command -v python3 >/dev/null 2>&1; then
  echo "installing python3: the script that checks what the browser shows"
  missing="$missing python3"
fi
if [ ! -d /usr/share/fonts/truetype/dejavu ]; then
  echo "installing fonts-dejavu-core: the page's monospace font in the screenshots"
  missing="$missing fonts-dejavu-core"
fi
# shellcheck disable=SC2086
[ -z "$missing" ] || "$repo/scripts/apt-install.sh" $missing

pages="$build/web/pages"
rm -rf "$pages"
"$build/tests/web_write_pages" "$pages"
exec python3 "$repo/tests/web/check_pages.py" "$browser" "$pages" "$build/web/screenshots"
