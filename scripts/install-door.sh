#!/bin/sh
# Installs the door into a door directory: the programs, the display files,
# INTERBBS.DOC, the sample drop files (examples/) and, only when the
# directory has none, the sample configuration. The sysop's configuration,
# score files and bulletins are never touched.
#
# `make install DOORDIR=` runs it from the build and copies the programs in.
# The package's tavrel-door-setup runs it with --link: the door directory
# then holds links to the package's programs, so an upgrade of the package
# reaches every door at once, and the programs stay root's.
# Usage: scripts/install-door.sh [--link] <programs directory> <data directory> <door directory>
set -e
usage="usage: install-door.sh [--link] <programs directory> <data directory> <door directory>"
link=
if [ "$1" = --link ]; then
  link=yes
  shift
fi
programs=${1:?$usage}
data=${2:?$usage}
door=${3:?$usage}

for program in tavrel tavibbs; do
  [ -x "$programs/$program" ] || { echo "missing $programs/$program: build first" >&2; exit 1; }
done
for file in tavrel.cfg tavdoc.ans tavqhlp.ans tavqhlp.asc INTERBBS.DOC examples/DOOR.SYS examples/DOOR32.SYS; do
  [ -f "$data/$file" ] || { echo "missing $data/$file" >&2; exit 1; }
done
mkdir -p "$door/examples"

# Each file is written beside its old self and renamed over it, so nodes
# that are playing right now keep running the old program undisturbed.
# (A name may be in a sub-directory: examples/DOOR.SYS.)
work() { echo "$door/$(dirname "$1")/.$(basename "$1").new"; }
put() {
  new=$(work "$2")
  rm -f "$new"
  cp "$1" "$new"
  chmod "$3" "$new"
  # A door needs no debugging symbols: a program's copy is a fraction of the
  # size. Stripped before it takes the name, so a node playing keeps running
  # the old file and a failing strip leaves the door as it was.
  if [ -n "$4" ] && command -v strip > /dev/null 2>&1; then strip --strip-unneeded "$new"; fi
  mv -f "$new" "$door/$2"
}
put_link() {
  new=$(work "$2")
  rm -f "$new"
  ln -s "$1" "$new"
  mv -f "$new" "$door/$2"
}

# DOS names: the game finds TAVREL.CFG as well as tavrel.cfg.
has() { ls -1 "$door" | grep -qix "$1"; }

for program in tavrel tavibbs; do
  if [ -n "$link" ]; then
    put_link "$programs/$program" "$program"
  else
    put "$programs/$program" "$program" 755 strip
  fi
done
for file in tavdoc.ans tavqhlp.ans tavqhlp.asc INTERBBS.DOC examples/DOOR.SYS examples/DOOR32.SYS; do
  put "$data/$file" "$file" 644
done
if has tavrel.cfg; then
  echo "kept the existing configuration in $door"
else
  put "$data/tavrel.cfg" tavrel.cfg 644
  echo "installed a sample tavrel.cfg: put your board's name in its first line"
fi

# The game works in its current directory; boards that start doors elsewhere
# run this wrapper instead. Options pass through as they are; a relative
# drop-file path is kept relative to the directory the board started it in.
cat > "$door/.start.sh.new" <<'WRAPPER'
#!/bin/sh
here=$(cd "$(dirname "$0")" && pwd)
for arg do
  shift
  case $arg in
    '') continue ;;
    -*|/*) ;;
    *) arg="$PWD/$arg" ;;
  esac
  set -- "$@" "$arg"
done
cd "$here"
exec ./tavrel "$@"
WRAPPER
chmod 755 "$door/.start.sh.new"
mv -f "$door/.start.sh.new" "$door/start.sh"
if [ -n "$link" ]; then
  echo "linked tavrel and tavibbs in $door to $programs"
else
  echo "installed tavrel and tavibbs in $door"
fi
