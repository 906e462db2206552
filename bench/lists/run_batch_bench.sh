#!/usr/bin/env bash
# Whole-process batch run: a tree of FILES files (about 100 MB) rewritten in place with a
# 20-rule regular-expression list, by qmorph (one and two jobs, with and without its undo
# journal, and once as a dry run that writes nothing) and by GNU sed -i -E and perl -pi -e with
# the same rules. Each tool starts from a fresh copy of the tree; the copy is not timed. Prints
# seconds and ratios, and whether every tool left the same bytes.
#
# usage: bench/lists/run_batch_bench.sh QMORPH [FILES] [KB_PER_FILE]
set -euo pipefail
QMORPH=$(realpath "${1:?path to qmorph}")
FILES=${2:-5000}
KB=${3:-20}
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_STATE_HOME=$WORK/state

python3 "$HERE/make_tree.py" "$WORK/tree" "$FILES" "$KB"
size=$(du -sm "$WORK/tree" | cut -f1)
# The list file quotes every field: patterns and templates may hold spaces.
awk -F'\t' '{ printf "\"%s\" \"%s\"\n", $1, $2 }' "$HERE/rules.tsv" > "$WORK/rules.qm"
# '#' delimits the substitutions: no rule holds one, and several hold '/' and '|'.
awk -F'\t' '{ printf "s#%s#%s#g\n", $1, $3 }' "$HERE/rules.tsv" > "$WORK/rules.sed"
perlcode=$(awk -F'\t' '{ printf "s#%s#%s#g; ", $1, $4 }' "$HERE/rules.tsv")
export LC_ALL=C

timed() {  # label, then the command; runs it on a fresh copy of the tree
  local label=$1; shift
  rm -rf "$WORK/run"; cp -a "$WORK/tree" "$WORK/run"; sync
  local s e
  s=$(date +%s.%N)
  (cd "$WORK/run" && "$@") > /dev/null
  e=$(date +%s.%N)
  T[$label]=$(echo "$e - $s" | bc -l)
  (cd "$WORK/run" && find . -type f -print0 | sort -z | xargs -0 cat | md5sum | cut -d' ' -f1) > "$WORK/sum.$label"
}
declare -A T
timed sed     sh -c "find . -type f -print0 | xargs -0 sed -i -E -f '$WORK/rules.sed'"
timed perl    sh -c "find . -type f -print0 | xargs -0 perl -pi -e '$perlcode'"
timed q1      "$QMORPH" apply -q -R --regex-list-file "$WORK/rules.qm" .
timed q2      "$QMORPH" apply -q -R -j 2 --regex-list-file "$WORK/rules.qm" .
timed q1nu    "$QMORPH" apply -q -R --no-undo --regex-list-file "$WORK/rules.qm" .
timed q2nu    "$QMORPH" apply -q -R --no-undo -j 2 --regex-list-file "$WORK/rules.qm" .
# Reading, matching and encoding without any write: what the durable writes cost is the rest.
timed q1dry   "$QMORPH" apply -q -R --dry-run --regex-list-file "$WORK/rules.qm" .

echo "batch: $FILES files, $size MB, 20 rules"
for k in sed perl q1 q2 q1nu q2nu; do
  printf "  %-5s %7.2f s  %6.1f MB/s  %s\n" "$k" "${T[$k]}" "$(echo "$size / ${T[$k]}" | bc -l)" \
    "$(cmp -s "$WORK/sum.$k" "$WORK/sum.sed" && echo "same bytes as sed" || echo "DIFFERENT bytes from sed")"
done
printf "  q1dry %7.2f s  (qmorph -j1 without writing: reading, matching, encoding)\n" "${T[q1dry]}"
printf "  qmorph -j1 vs sed: %.2fx   vs perl: %.2fx\n" "$(echo "${T[sed]} / ${T[q1]}" | bc -l)" "$(echo "${T[perl]} / ${T[q1]}" | bc -l)"
printf "  qmorph -j2 vs -j1: %.2fx   (without journal: %.2fx)\n" "$(echo "${T[q1]} / ${T[q2]}" | bc -l)" "$(echo "${T[q1nu]} / ${T[q2nu]}" | bc -l)"
