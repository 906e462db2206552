#!/bin/sh
# metainfo-test.sh METAINFO APP_ID VERSION: the component id and its desktop entry are the
# application id the editor announces, and the newest release listed is this version.
set -eu
file=$1 id=$2 version=$3
fail() { echo "$file: $*"; exit 1; }
grep -q "<id>$id</id>" "$file" || fail "the component id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$file" ||
  fail "the launchable is not $id.desktop"
newest=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$file" | head -n 1)
[ "$newest" = "$version" ] || fail "the newest release is '$newest', the project is $version"
