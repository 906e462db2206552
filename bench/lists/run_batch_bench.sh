#!/usr/bin/env bash
# Whole-process batch run: a tree of FILES files (about 100 MB) rewritten in place with a
# 20-rule regular-expression list, by qmorph (one and two jobs, with and without its undo
# journal, and once as a dry run that writes nothing) and by GNU sed -i -E and perl -pi -e with
# the same rules. Each tool starts from a fresh copy of the tree; the copy is not timed. Prints
# seconds and ratios, and whether every tool left the same bytes.
# Then a small run (10 files) with and without its journal, timed alone and right after another
# program wrote PENDING_MB MB (default 512) to the same file system without flushing them: the
# run flushes only its own files, so the ratio (alone / with the writes pending) should be near
# 1; flushing the whole file system (sync -f) is timed beside it for comparison.
#
# usage: bench/lists/run_batch_bench.sh QMORPH [FILES] [KB_PER_FILE]
#        PENDING_ONLY=1 bench/lists/run_batch_bench.sh QMORPH   (the small run only)
set -euo pipefail
QMORPH=$(realpath "${1:?path to qmorph}")
FILES=${2:-5000}
KB=${3:-20}
[ "${PENDING_ONLY:-0}" = 1 ] && FILES=10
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
pending_runs() {  # the small run, alone and with another program's writes pending
  local small=$WORK/small reps=${REPS:-5} mb=${PENDING_MB:-512} k i
  mkdir -p "$small"
  find "$WORK/tree" -type f | sort | head -n 10 | xargs -I{} cp {} "$small/"
  declare -A P
  for k in alone alone_nu pending pending_nu syncfs; do P[$k]=999; done
  best() { (( $(echo "$2 < ${P[$1]}" | bc -l) )) && P[$1]=$2 || true; }
  once() {  # label, then the command, on a fresh copy of the small tree
    local label=$1; shift
    rm -rf "$WORK/run"; cp -a "$small" "$WORK/run"
    local s e
    s=$(date +%s.%N)
    (cd "$WORK/run" && "$@") > /dev/null
    e=$(date +%s.%N)
    best "$label" "$(echo "$e - $s" | bc -l)"
  }
  others() { dd if=/dev/zero of="$WORK/pending" bs=1M count="$mb" status=none; }
  for ((i = 0; i < reps; i++)); do
    sync
    once alone "$QMORPH" apply -q -R --regex-list-file "$WORK/rules.qm" .
    once alone_nu "$QMORPH" apply -q -R --no-undo --regex-list-file "$WORK/rules.qm" .
    others; once pending "$QMORPH" apply -q -R --regex-list-file "$WORK/rules.qm" .
    rm -f "$WORK/pending"; sync
    others; once pending_nu "$QMORPH" apply -q -R --no-undo --regex-list-file "$WORK/rules.qm" .
    rm -f "$WORK/pending"; sync
    others; once syncfs sync -f .
    rm -f "$WORK/pending"
  done
  sync
  echo "10 files, best of $reps, another program's $mb MB unflushed or not:"
  printf "  alone %6.3f s  with writes pending %6.3f s  ratio %.2fx  (journal)\n" "${P[alone]}" "${P[pending]}" \
    "$(echo "${P[alone]} / ${P[pending]}" | bc -l)"
  printf "  alone %6.3f s  with writes pending %6.3f s  ratio %.2fx  (--no-undo)\n" "${P[alone_nu]}" "${P[pending_nu]}" \
    "$(echo "${P[alone_nu]} / ${P[pending_nu]}" | bc -l)"
  printf "  flushing the whole file system with them pending (sync -f): %.3f s\n" "${P[syncfs]}"
}
if [ "${PENDING_ONLY:-0}" = 1 ]; then
  pending_runs
  exit 0
fi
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
pending_runs
