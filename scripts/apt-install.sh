#!/bin/sh
# Installs the Debian packages named, as root or through sudo, without the
# recommended extras; when the first try fails the package lists are updated
# and it tries once more. Everything it prints goes to standard error, so a
# script that answers on standard output can call it.
# Usage: scripts/apt-install.sh PACKAGE...
set -e
[ $# -gt 0 ] || exit 0
if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  echo "need root (or sudo) to install: $*" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get install -y --no-install-recommends "$@" >&2 || {
  $SUDO apt-get update >&2
  $SUDO apt-get install -y --no-install-recommends "$@" >&2
}
