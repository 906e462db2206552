#!/usr/bin/env bash
# Whole-process throughput of one plain-list application: qmorph against OpenCC (the same job:
# longest-match phrase replacement, OpenCC's own simplified-to-traditional tables) and against
# perl with a length-sorted alternation. Prints seconds (best of RUNS) and throughput ratios.
# perl needs minutes per megabyte with an alternation of this size, so it runs on the first
# PERL_KB kilobytes only; its throughput is compared, and its output checked against qmorph's
# on the same part.
#
# usage: bench/lists/run_plain_list_bench.sh QMORPH [MEGABYTES] [RUNS] [PERL_KB]
set -euo pipefail
QMORPH=$(realpath "${1:?path to qmorph}")
MB=${2:-40}
RUNS=${3:-3}
PERL_KB=${4:-128}
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

opencc_dict -i /usr/share/opencc/STPhrases.ocd2 -o "$WORK/phrases.txt" -f ocd2 -t text
opencc_dict -i /usr/share/opencc/STCharacters.ocd2 -o "$WORK/chars.txt" -f ocd2 -t text
python3 "$HERE/make_chinese_corpus.py" "$WORK/phrases.txt" "$WORK/chars.txt" "$WORK/st.list" "$WORK/text.txt" "$MB"
pairs=$(wc -l < "$WORK/st.list")
bytes=$(stat -c %s "$WORK/text.txt")

head -c $((PERL_KB * 1024)) "$WORK/text.txt" | sed '$d' > "$WORK/part.txt"
pbytes=$(stat -c %s "$WORK/part.txt")

best() {  # best wall time of RUNS runs of "$@" (stdin from $IN, stdout to $OUT)
  local best=
  for ((i = 0; i < RUNS; i++)); do
    local s e t
    s=$(date +%s.%N)
    "$@" < "$IN" > "$OUT"
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l)
    if [[ -z $best ]] || (( $(echo "$t < $best" | bc -l) )); then best=$t; fi
  done
  echo "$best"
}

IN=$WORK/text.txt
OUT=$WORK/out.qmorph; tq=$(best "$QMORPH" apply --list-file "$WORK/st.list")
OUT=$WORK/out.opencc; to=$(best opencc -c s2t.json)
IN=$WORK/part.txt
OUT=$WORK/part.qmorph; tqp=$(best "$QMORPH" apply --list-file "$WORK/st.list")
OUT=$WORK/part.perl;   tp=$(RUNS=1 best perl -CSD "$HERE/plain_list_to_perl.pl" "$WORK/st.list")

mbps() { echo "scale=2; $1 / 1048576 / $2" | bc -l; }
echo "plain list: $pairs pairs, text $(echo "scale=1; $bytes / 1048576" | bc) MB, best of $RUNS"
printf "  qmorph  %7.2f s  %7s MB/s\n" "$tq" "$(mbps "$bytes" "$tq")"
printf "  opencc  %7.2f s  %7s MB/s\n" "$to" "$(mbps "$bytes" "$to")"
printf "  on the first %s KB: qmorph %.2f s, perl %.2f s (%s MB/s)\n" "$PERL_KB" "$tqp" "$tp" "$(mbps "$pbytes" "$tp")"
printf "  qmorph vs opencc: %.2fx   qmorph vs perl: %.2fx\n" \
  "$(echo "$to / $tq" | bc -l)" "$(echo "$tp / $tqp" | bc -l)"
cmp -s "$WORK/part.qmorph" "$WORK/part.perl" && echo "  qmorph and perl outputs identical" \
  || echo "  qmorph and perl outputs DIFFER"
cmp -s "$WORK/out.qmorph" "$WORK/out.opencc" && echo "  qmorph and opencc outputs identical" \
  || echo "  qmorph and opencc outputs differ (OpenCC segments before converting)"
