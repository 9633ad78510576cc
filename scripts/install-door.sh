#!/bin/sh
# Installs the door into a door directory: both programs, the display files
# and, only when the directory has none, the sample configuration. The
# sysop's configuration, score files and bulletins are never touched.
# `make install DOORDIR=` runs it from the build; the package's
# tavrel-door-setup runs it from where the package put the programs.
# Usage: scripts/install-door.sh <programs directory> <data directory> <door directory>
set -e
usage="usage: install-door.sh <programs directory> <data directory> <door directory>"
programs=${1:?$usage}
data=${2:?$usage}
door=${3:?$usage}

for program in tavrel tavibbs; do
  [ -x "$programs/$program" ] || { echo "missing $programs/$program: build first" >&2; exit 1; }
done
for file in tavrel.cfg tavdoc.ans tavqhlp.ans tavqhlp.asc; do
  [ -f "$data/$file" ] || { echo "missing $data/$file" >&2; exit 1; }
done
mkdir -p "$door"

# A program is copied beside its old self and renamed over it, so nodes that
# are playing right now keep running the old one undisturbed.
put() {
  cp "$1" "$door/.$2.new"
  chmod "$3" "$door/.$2.new"
  mv -f "$door/.$2.new" "$door/$2"
}

# DOS names: the game finds TAVREL.CFG as well as tavrel.cfg.
has() { ls -1 "$door" | grep -qix "$1"; }

put "$programs/tavrel" tavrel 755
put "$programs/tavibbs" tavibbs 755
for file in tavdoc.ans tavqhlp.ans tavqhlp.asc; do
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
echo "installed tavrel and tavibbs in $door"
