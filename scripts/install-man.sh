#!/bin/sh
# Installs the manual pages tavrel(6) and tavibbs(8) under a man directory
# (/usr/local/share/man unless MANDIR names another). Where that directory
# cannot be written, they go into the door directory's man/ instead, and the
# way to read them is printed.
# Usage: scripts/install-man.sh <built pages directory> <man directory> <door directory>
set -e
pages=${1:?usage: install-man.sh <pages> <man directory> <door directory>}
mandir=${2:?usage: install-man.sh <pages> <man directory> <door directory>}
door=${3:?usage: install-man.sh <pages> <man directory> <door directory>}

put_pages() {
  mkdir -p "$1/man6" "$1/man8" 2>/dev/null &&
    cp "$pages/tavrel.6" "$1/man6/tavrel.6" 2>/dev/null &&
    cp "$pages/tavibbs.8" "$1/man8/tavibbs.8" 2>/dev/null
}

if put_pages "$mandir"; then
  echo "installed the manual pages tavrel(6) and tavibbs(8) in $mandir"
else
  put_pages "$door/man"
  echo "cannot write $mandir: the manual pages are in $door/man"
  echo "  read them with: man -l $door/man/man6/tavrel.6 (or make install MANDIR=<directory>)"
fi
