#!/bin/sh
# install-test.sh BUILD PREFIX APP_ID WITH_EDITOR: installs the build into PREFIX and checks
# that every file a desktop needs is where it looks for it, and that the installed programs run.
set -eu
build=$1 prefix=$2 id=$3 editor=$4
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

missing=0
need() {
  for f in "$@"; do
    [ -s "$prefix/$f" ] || { echo "not installed: $f"; missing=1; }
  done
}
need bin/qmorph share/man/man1/qmorph.1.gz share/bash-completion/completions/qmorph \
  share/doc/quillmorph/README.md
if [ "$editor" = 1 ]; then
  need bin/quillmorph share/man/man1/quillmorph.1.gz \
    share/applications/"$id".desktop share/metainfo/"$id".metainfo.xml \
    share/icons/hicolor/scalable/apps/quillmorph.svg share/quillmorph/help/index.html
fi
[ $missing = 0 ] || exit 1

# Every file of the data folder in the sources is installed, keyword.ini and help alike.
data=$(dirname "$0")/../../data
for f in $(cd "$data" && find . -type f ! -path './icons/*' ! -path './desktop/*' \
             ! -path './man/*' ! -path './completion/*' ! -name CMakeLists.txt); do
  need "share/quillmorph/$f"
done
[ $missing = 0 ] || exit 1

gzip -t "$prefix/share/man/man1/qmorph.1.gz"
"$prefix/bin/qmorph" --version | grep -q '^qmorph (Quillmorph) '
printf 'ab\n' | "$prefix/bin/qmorph" apply -p b c | grep -qx 'ac'
if [ "$editor" = 1 ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/quillmorph" --version |
    grep -q '^quillmorph (Quillmorph) '
fi
rm -rf "$prefix"
