#!/usr/bin/env bash
# Whole-process search of a tree: qmorph find -R against ripgrep and GNU grep -r with the same
# pattern, for a rare literal, a Japanese literal and a class-heavy pattern, over a tree of FILES
# UTF-8 files (half Japanese, half English; about KB kilobytes each). Every tool prints each match
# with its place into a file (GNU grep would stop at the first match when writing to /dev/null);
# the number of matches each tool printed must be the same, or the figures mean nothing. Each
# command runs once to warm the page cache, then RUNS times; the best time counts. One job, then
# two (rg's own threads; grep has none and runs once).
#
# usage: bench/find/run_find_bench.sh QMORPH [FILES] [KB] [RUNS]
set -euo pipefail
QMORPH=$(realpath "${1:?path to qmorph}")
FILES=${2:-4000}
KB=${3:-16}
RUNS=${4:-3}
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
command -v rg >/dev/null || { echo "ripgrep (rg) is not installed"; exit 1; }
export LC_ALL=C.UTF-8

python3 "$HERE/make_find_tree.py" "$WORK/tree" "$FILES" "$KB"
size=$(du -sm "$WORK/tree" | cut -f1)
cd "$WORK/tree"

best() {  # best TIME of RUNS runs of the command, its output in $WORK/out
  "$@" > "$WORK/out" 2>/dev/null || true
  local b= s e t
  for ((r = 0; r < RUNS; r++)); do
    s=$(date +%s.%N)
    "$@" > "$WORK/out" 2>/dev/null || true
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l)
    if [[ -z $b ]] || (($(echo "$t < $b" | bc -l))); then b=$t; fi
  done
  echo "$b"
}
lines() { wc -l < "$WORK/out"; }

printf 'find over a tree: %s files, %s MB; best of %s runs\n' "$FILES" "$size" "$RUNS"
printf '%-16s %-8s %9s %9s %9s %9s  %s\n' pattern jobs qmorph rg grep matches "ratios (peer time / ours)"
bench() {  # label, qmorph pattern, rg/grep pattern
  local label=$1 ours=$2 theirs=$3 q1 q2 r1 r2 g c1 c2 c3 c4 c5
  q1=$(best "$QMORPH" find -R -e "$ours" .); c1=$(lines)
  r1=$(best rg -j1 -o -n --column --no-heading --no-config -e "$theirs" .); c2=$(lines)
  g=$(best grep -r -n -o -E -e "$theirs" .); c3=$(lines)
  q2=$(best "$QMORPH" find -R -j 2 -e "$ours" .); c4=$(lines)
  r2=$(best rg -j2 -o -n --column --no-heading --no-config -e "$theirs" .); c5=$(lines)
  local same="equal match counts"
  [[ $c1 == "$c2" && $c1 == "$c3" && $c1 == "$c4" && $c1 == "$c5" ]] ||
    same="MATCH COUNTS DIFFER: qmorph $c1/$c4, rg $c2/$c5, grep $c3"
  printf '%-16s %-8s %8.3fs %8.3fs %8.3fs %9s  rg %.2f  grep %.2f  %s\n' "$label" 1 "$q1" "$r1" "$g" "$c1" \
    "$(echo "$r1 / $q1" | bc -l)" "$(echo "$g / $q1" | bc -l)" "$same"
  printf '%-16s %-8s %8.3fs %8.3fs %9s %9s  rg %.2f  grep %.2f  (qmorph -j2 over -j1: %.2f)\n' "" 2 "$q2" "$r2" "" "$c4" \
    "$(echo "$r2 / $q2" | bc -l)" "$(echo "$g / $q2" | bc -l)" "$(echo "$q1 / $q2" | bc -l)"
}
bench "rare literal" "quillmorph-rare-token" "quillmorph-rare-token"
bench "Japanese literal" "吾輩は猫" "吾輩は猫"
bench "class-heavy" "[0-9]{4}-[0-9]{2}-[0-9]{2}" "[0-9]{4}-[0-9]{2}-[0-9]{2}"
