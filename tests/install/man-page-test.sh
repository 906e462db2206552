#!/bin/sh
# man-page-test.sh complete PROGRAM PAGE: the page holds every command PROGRAM's --help lists
#   (as a subsection of its own) and every option of every help text, the commands' included.
# man-page-test.sh renders PROGRAM PAGE: groff formats the page without a warning.
set -eu
what=$1 prog=$2 page=$3
name=$(basename "$prog")

if [ "$what" = renders ]; then
  command -v groff >/dev/null 2>&1 || { echo "groff is not installed"; exit 77; }
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || { echo "$warnings"; exit 1; }
  exit 0
fi

# The page's subsection titles and item terms (the line after each .TP), with the escapes of
# hyphens and fonts taken out: an option counts as shown only where it has an entry of its own.
entries=$(sed -n '/^\.SS /p; /^\.TP$/{n;p;}' "$page" | sed 's/\\-/-/g; s/\\f[BIRP]//g')
missing=0
check() {  # check WHAT WHERE
  if ! printf '%s\n' "$entries" | grep -q -F -w -e "$1"; then
    echo "$page has no entry for $1 ($2)"
    missing=1
  fi
}
options_of() {  # the option names of the help text on standard input
  sed -n 's/^ \{1,\}\(-[^ ].*\)$/\1/p' | sed 's/  .*//' | tr ' ,' '\n\n' |
    sed -n 's/^\(--\{0,1\}[A-Za-z0-9][A-Za-z0-9-]*\).*/\1/p'
}

for option in $("$prog" --help | options_of); do check "$option" "$name --help"; done
commands=$("$prog" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z0-9-]*\)  .*/\1/p')
for c in $commands; do
  check ".SS \"$name $c\"" "the command $c"
  for option in $("$prog" "$c" --help | options_of); do check "$option" "$name $c --help"; done
done
[ -z "$commands" ] && [ "$name" = qmorph ] && { echo "no commands found in qmorph --help"; exit 1; }
exit $missing
