#!/bin/sh
# K-best mode against Debian's EMBOSS matcher, run side by side as black
# boxes on the long pair: time and peak memory of each, and whether the K
# scores agree. Not a test (it needs `apt-get install emboss`); run by hand:
#
#   bench/kbest_vs_matcher.sh build/release/vellicor [K] [runs]
#
# matcher's gap opening includes the first extension: its -gapopen 12
# -gapextend 1 is our --open 11 --ext 1. It also writes every alignment to
# its output file, which our run does not.
set -eu
vellicor=$(realpath "$1")
count=${2:-100}
runs=${3:-5}
data=$(dirname "$0")/data/long_pair.fasta
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v dir="$work" '/^>/ { n++ } { print > (dir "/seq" n ".fa") }' "$data"

measure() {  # label, command...: one line "label seconds kilobytes"
  label=$1
  shift
  /usr/bin/time -f "$label %e %M" -o "$work/time" "$@" > /dev/null 2>&1
  cat "$work/time"
}

for run in $(seq "$runs"); do
  measure vellicor "$vellicor" -k "$count" -i "$data"
  measure matcher matcher -asequence "$work/seq1.fa" -bsequence "$work/seq2.fa" \
    -datafile EBLOSUM62 -gapopen 12 -gapextend 1 -alternatives "$count" \
    -outfile "$work/matcher.txt" -auto
done | awk '
  { time[$1] = time[$1] " " $2; if ($3 > rss[$1]) rss[$1] = $3 }
  END {
    for (tool in time) {
      n = split(time[tool], t, " ")
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
      median[tool] = t[int((n + 1) / 2)]
      printf "%-9s median %s s over %d runs, peak RSS %d KB\n", tool, median[tool], n, rss[tool]
    }
    printf "time ratio vellicor / matcher: %.2f\n", median["vellicor"] / median["matcher"]
  }'

"$vellicor" -k "$count" -i "$data" | awk 'NR > 1 { print $2 - sum; sum = $2 }' > "$work/ours"
grep '^# Score' "$work/matcher.txt" | awk '{ print $3 }' > "$work/theirs"
if cmp -s "$work/ours" "$work/theirs"; then
  echo "the $count scores agree"
else
  echo "the scores differ:"
  diff "$work/ours" "$work/theirs" | head -20
  exit 1
fi
