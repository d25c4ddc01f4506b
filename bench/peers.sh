#!/bin/bash
# vellicor beside other aligners, every one run as a whole process on the
# same files: the long pair of data/long_pair.fasta (2554 x 3148) and 20
# short pairs of globins from examples/globins45.fa (record k against record
# k + 22, 141 to 153 letters each), one process per pair, the 20 times summed.
# Not a test; run by hand from anywhere:
#
#   bench/peers.sh [--no-build] [--repeats N] [--no-kernels] [--no-batch | --batch-only]
#
# First builds the release preset (unless --no-build), then checks that every
# peer's scores equal ours on every pair, then times all of them in one
# interleaved run (each repeat runs every row once, in the same order) and
# prints the medians as a Markdown table, with the time of an empty process
# (`true`) and of `vellicor --version` measured in the same run: the floors
# under every whole-process figure. Last (unless --no-kernels), the
# Smith-Waterman kernels alone, in process, through the Google Benchmark
# binary parasail_peer: ours against parasail's on the long pair and on 16
# windows of 150 letters of it.
#
# Last (unless --no-batch; --batch-only runs nothing else), the batch table:
# 20 queries against 2,000 targets of protein lengths (made here by a seeded
# generator, lengths 64 to 941 around a median of about 280, letters uniform
# over the 20 amino acids), `vellicor -t 1` (the certified partition
# function and the optimal score of every pair) beside parasail_aligner's
# striped 8-bit optimum-only batch (-a sw_striped_sat, Debian's parasail
# package), each at one thread and at every thread, with the plain parallel
# loop of bench/parallel_loop (the same kernels on the same pairs, handed out
# by an atomic counter, nothing ordered or written) as the limit. The scores
# are checked first, every pair.
#
# Peers (Debian: libparasail-dev, emboss, fasta3; a missing one is left out):
#   parasail_score  parasail's striped Smith-Waterman (8, then 16, then 32-bit
#                   lanes), built with the project where libparasail-dev is
#   water           EMBOSS, optimal local alignment
#   ssearch36       FASTA, Smith-Waterman (-s BL62 -f -11 -g -1: a run of L
#                   gaps costs 11 + L), one thread, no statistics
#   matcher         EMBOSS, the K best non-intersecting local alignments
# EMBOSS charges open + (L-1)*extend: its -gapopen 12 -gapextend 1 is our
# --open 11 --ext 1. Every tool scores with BLOSUM62. water and matcher also
# write their alignments (here to /dev/null), which our runs do not.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=1
repeats=5
kernels=1
batch=1
pairs=1
while [ $# -gt 0 ]; do
  case $1 in
    --no-build) build=0 ;;
    --repeats) repeats=$2; shift ;;
    --no-kernels) kernels=0 ;;
    --no-batch) batch=0 ;;
    --batch-only) pairs=0 kernels=0 ;;
    *) echo "usage: $0 [--no-build] [--repeats N] [--no-kernels] [--no-batch | --batch-only]" >&2; exit 2 ;;
  esac
  shift
done

if [ $build = 1 ]; then
  (cd "$root" && cmake --preset release > /dev/null && cmake --build --preset release -j4 > /dev/null)
fi
vellicor=$root/build/release/vellicor
parasail=$root/build/release/bench/parasail_score
[ -x "$vellicor" ] || { echo "no $vellicor: build the release preset" >&2; exit 1; }

have() { command -v "$1" > /dev/null 2>&1; }
peers=""
[ -x "$parasail" ] && peers="$peers parasail" || echo "left out: parasail_score (apt-get install libparasail-dev, rebuild)"
have water && peers="$peers water" || echo "left out: water (apt-get install emboss)"
have matcher && peers="$peers matcher" || echo "left out: matcher (apt-get install emboss)"
have ssearch36 && peers="$peers ssearch" || echo "left out: ssearch36 (apt-get install fasta3)"
uses() { case " $peers " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The inputs: each pair k of a set is $work/SET/aK.fa and $work/SET/bK.fa.
mkdir -p "$work/long" "$work/short" "$work/records"
awk -v dir="$work/long" '/^>/ { n++ } { print > (dir "/" (n == 1 ? "a1" : "b1") ".fa") }' "$here/data/long_pair.fasta"
awk -v dir="$work/records" '/^>/ { n++ } { print > (dir "/" n ".fa") }' "$root/examples/globins45.fa"
for k in $(seq 20); do
  cp "$work/records/$k.fa" "$work/short/a$k.fa"
  cp "$work/records/$((k + 22)).fa" "$work/short/b$k.fa"
done
pairs() { ls "$work/$1"/a*.fa | wc -l; }
length() { grep -v '^>' "$1" | tr -d ' \n\r' | wc -c; }
cells() {  # the set's cells: the sum over its pairs of length1 x length2
  local total=0 k
  for k in $(seq "$(pairs "$1")"); do
    total=$((total + $(length "$work/$1/a$k.fa") * $(length "$work/$1/b$k.fa")))
  done
  echo $total
}

# One run of TOOL for COMPUTATION on files A B, its output on standard output.
run() {
  local computation=$1 tool=$2 a=$3 b=$4 out=${5:-/dev/null}
  case $tool in
    vellicor)
      case $computation in
        start) "$vellicor" --version ;;
        score | partition) "$vellicor" -t 1 "$a" "$b" ;;
        word) "$vellicor" -t 1 --word 20 "$a" "$b" ;;
        k*) "$vellicor" -k "${computation#k}" "$a" "$b" ;;
      esac ;;
    parasail) "$parasail" "$a" "$b" ;;
    water) water -asequence "$a" -bsequence "$b" -datafile EBLOSUM62 -gapopen 12 -gapextend 1 \
      -outfile "$out" -auto ;;
    matcher) matcher -asequence "$a" -bsequence "$b" -datafile EBLOSUM62 -gapopen 12 -gapextend 1 \
      -alternatives "${computation#k}" -outfile "$out" -auto ;;
    true) /bin/true ;;
    ssearch) ssearch36 -q -p -s BL62 -f -11 -g -1 -z -1 -T 1 -d 0 -m 9 "$a" "$b" ;;
  esac
}

# The scores a run gives, one a line: the optimal score, or the K best.
scores() {
  local computation=$1 tool=$2 a=$3 b=$4
  case $tool in
    vellicor)
      case $computation in
        score) run "$computation" "$tool" "$a" "$b" | awk 'NR == 2 { print $3 }' ;;
        k*) run "$computation" "$tool" "$a" "$b" | awk 'NR > 1 { print $2 - sum; sum = $2 }' ;;
      esac ;;
    parasail) run "$computation" "$tool" "$a" "$b" ;;
    water | matcher)
      run "$computation" "$tool" "$a" "$b" "$work/out.txt" > /dev/null 2>&1
      awk '/^# Score:/ { print $3 + 0 }' "$work/out.txt" ;;
    ssearch) run "$computation" "$tool" "$a" "$b" | awk '/^The best scores are/ { getline; print $(NF - 12) }' ;;
  esac
}

# The rows of the table: "set computation tool", in the order each repeat runs them.
rows=()
for set in long short; do
  rows+=("$set start true" "$set start vellicor" "$set score vellicor")
  for tool in parasail water ssearch; do uses $tool && rows+=("$set score $tool"); done
  rows+=("$set partition vellicor" "$set word vellicor")
  for k in 10 100 1000; do
    rows+=("$set k$k vellicor")
    uses matcher && rows+=("$set k$k matcher")
  done
done

if [ $pairs = 1 ]; then
  echo "checking the peers' scores against ours"
  disagreements=0
  for row in "${rows[@]}"; do
    read -r set computation tool <<< "$row"
    [ "$tool" = vellicor ] || [ "$computation" = start ] && continue
    bad=0
    for k in $(seq "$(pairs "$set")"); do
      a=$work/$set/a$k.fa b=$work/$set/b$k.fa
      ours=$(scores "$computation" vellicor "$a" "$b")
      theirs=$(scores "$computation" "$tool" "$a" "$b")
      if [ "$ours" != "$theirs" ]; then
        bad=1
        echo "  $set pair $k, $computation: $tool disagrees ($(echo $theirs | cut -c1-60)) with vellicor ($(echo $ours | cut -c1-60))"
        echo "    files: $(sed -n 1p "$a") against $(sed -n 1p "$b")"
      fi
    done
    if [ $bad = 0 ]; then
      echo "  $set $computation $tool: scores agree"
    else
      disagreements=$((disagreements + 1))
    fi
  done
  [ $disagreements = 0 ] && echo "scores agree" || echo "$disagreements rows disagree (timed all the same)"

  echo "timing: $repeats repeats of ${#rows[@]} rows, interleaved"
  times=$work/times
  for repeat in $(seq "$repeats"); do
    for row in "${rows[@]}"; do
      read -r set computation tool <<< "$row"
      count=$(pairs "$set")
      start=$EPOCHREALTIME
      for k in $(seq "$count"); do
        run "$computation" "$tool" "$work/$set/a$k.fa" "$work/$set/b$k.fa" > /dev/null 2>&1
      done
      end=$EPOCHREALTIME
      echo "$set $computation $tool $start $end" >> "$times"
    done
  done

  longcells=$(cells long)
  shortcells=$(cells short)
  echo
  echo "| input | computation | tool | median s | cells/s | ratio to fastest |"
  echo "|---|---|---|---|---|---|"
  awk -v longcells="$longcells" -v shortcells="$shortcells" -v shortpairs="$(pairs short)" '
    function median(list, t, n, i, j, x) {
      n = split(list, t, " ")
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
      return n % 2 ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2
    }
    function rate(x) {
      return x >= 1e9 ? sprintf("%.2f G", x / 1e9) : x >= 1e6 ? sprintf("%.1f M", x / 1e6) : sprintf("%.0f k", x / 1e3)
    }
    {
      key = $1 " " $2 " " $3
      if (!(key in seen)) { seen[key] = 1; order[++rows] = key }
      elapsed[key] = elapsed[key] " " ($5 - $4)
    }
    END {
      name["score"] = "optimal local score"; name["partition"] = "partition function -t 1"
      name["word"] = "word -t 1 --word 20"; name["k10"] = "k-best K = 10"
      name["k100"] = "k-best K = 100"; name["k1000"] = "k-best K = 1000"
      command["vellicor score"] = "vellicor -t 1"; command["vellicor partition"] = "vellicor -t 1"
      command["vellicor word"] = "vellicor -t 1 --word 20"; command["parasail score"] = "parasail (striped, sat)"
      command["water score"] = "EMBOSS water"; command["ssearch score"] = "ssearch36"
      for (r = 1; r <= rows; r++) {
        split(order[r], f, " ")
        m[r] = median(elapsed[order[r]])
        if (f[2] == "start") { start[f[1] " " f[3]] = m[r]; continue }
        group = f[1] " " f[2]
        if (!(group in best) || m[r] < best[group]) best[group] = m[r]
      }
      for (r = 1; r <= rows; r++) {
        split(order[r], f, " ")
        if (f[2] == "start") continue
        tool = (f[3] " " f[2]) in command ? command[f[3] " " f[2]] : \
               f[3] == "vellicor" ? "vellicor -k " substr(f[2], 2) : "EMBOSS matcher"
        input = f[1] == "long" ? "long pair" : shortpairs " short pairs"
        cells = f[1] == "long" ? longcells : shortcells
        printf "| %s | %s | %s | %.4f | %s | %.2f |\n", input, name[f[2]], tool, m[r], rate(cells / m[r]),
               m[r] / best[f[1] " " f[2]]
      }
      printf "\nstart-up in the same run, as many processes as pairs: an empty process (true) %.4f s for the long pair, " \
             "%.4f s for the %d short pairs; vellicor --version %.4f s and %.4f s\n",
             start["long true"], start["short true"], shortpairs, start["long vellicor"], start["short vellicor"]
    }' "$times"
  echo "cells: long pair $longcells, short pairs $shortcells in all; medians of $repeats;" \
    "short pairs: one process per pair, the times summed"
fi

peer=$root/build/release/bench/parasail_peer
if [ $kernels = 1 ] && [ -x "$peer" ]; then
  kernelRepeats=$((repeats < 3 ? 3 : repeats))  # Google Benchmark gives medians from 2 on
  echo
  echo "Smith-Waterman kernels alone (parasail_peer, in process, medians of $kernelRepeats, interleaved at random;"
  echo "\"profile reused\": parasail's striped profile built once outside the timed loop)"
  echo
  echo "| input | kernel | median time | cells/s | ratio to fastest |"
  echo "|---|---|---|---|---|"
  "$peer" --benchmark_filter='BM_SmithWaterman/[01]$|BM_Parasail(8|16)(Reused)?/[01]$' \
    --benchmark_repetitions="$kernelRepeats" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2> /dev/null |
    awk -F, '/_median"/ {
      name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
      split(name, part, "/"); input = part[2]
      n++; kernel[n] = part[1]; which[n] = input; us[n] = $3; rate[n] = $NF
      if (!(input in best) || $3 < best[input]) best[input] = $3
    }
    END {
      label["BM_SmithWaterman"] = "vellicor SmithWaterman"
      label["BM_Parasail8"] = "parasail striped 8-bit"; label["BM_Parasail8Reused"] = "parasail striped 8-bit, profile reused"
      label["BM_Parasail16"] = "parasail striped 16-bit"; label["BM_Parasail16Reused"] = "parasail striped 16-bit, profile reused"
      for (input = 0; input <= 1; input++)
        for (k = 1; k <= n; k++) if (which[k] == input)
          printf "| %s | %s | %.0f us | %.2f G | %.2f |\n", input == 0 ? "long pair" : "16 windows of 150",
                 label[kernel[k]], us[k], rate[k] / 1e9, us[k] / best[input]
    }' | sort -t'|' -k2,2 -k6,6n
fi

# The batch table (see the head of this file).
loop=$root/build/release/bench/parallel_loop
if [ $batch = 1 ]; then
  if ! have parasail_aligner; then
    echo "left out: the batch table (no parasail_aligner: apt-get install parasail)"
  elif ! have python3 || [ ! -x "$loop" ]; then
    echo "left out: the batch table (needs python3 and $loop)"
  else
    mkdir -p "$work/batch"
    python3 - "$work/batch" 20 2000 << 'PYTHON'
import math
import random
import sys

work, queries, targets = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(20261225)  # random() gives the same numbers from every Python 3
amino = "ARNDCQEGHILKMFPSTWYV"


def length():
    # log-normal around 270 residues (Box-Muller from two uniforms), within 64..941
    z = math.sqrt(-2 * math.log(1 - rng.random())) * math.cos(2 * math.pi * rng.random())
    return min(941, max(64, round(270 * math.exp(0.45 * z))))


def write(path, prefix, count):
    with open(path, "w") as out:
        for k in range(count):
            n = length()
            letters = "".join(amino[int(rng.random() * 20)] for _ in range(n))
            out.write(">%s%d\n" % (prefix, k + 1))
            for start in range(0, n, 60):
                out.write(letters[start:start + 60] + "\n")


write(work + "/queries.fa", "q", queries)
write(work + "/targets.fa", "t", targets)
PYTHON
    queries=$work/batch/queries.fa targets=$work/batch/targets.fa
    all=$(nproc)
    # parasail_aligner takes its queries from standard input: with -f and a
    # query file as well it refuses a standard input that is not a terminal.
    batch_run() {
      local tool=$1 threads=$2
      case $tool in
        vellicor) "$vellicor" -t 1 --query "$queries" --target "$targets" --threads "$threads" -q ;;
        parasail) parasail_aligner -a sw_striped_sat -x -o 12 -e 1 -m blosum62 -t "$threads" -f "$targets" \
          -g /dev/stdout < "$queries" ;;
        loop) "$loop" "$queries" "$targets" "$threads" ;;
      esac
    }

    echo
    echo "batch: checking parasail's scores against ours on every pair"
    "$vellicor" -t 1 --query "$queries" --target "$targets" --threads "$all" -q --sort none --no-header \
      --columns query,target,opt_score > "$work/batch/ours.tsv"
    batch_run parasail "$all" | awk -F, '{ printf "q%d\tt%d\t%d\n", $1 + 1, $2 + 1, $5 }' > "$work/batch/theirs.tsv"
    # Every pair of ours must be in parasail's list with the same score, and no other.
    bad=$(awk -F'\t' 'NR == FNR { score[$1 " " $2] = $3; ours++; next }
                      !(($1 " " $2) in score) || score[$1 " " $2] != $3 { bad++ }
                      END { print bad + (FNR != ours ? ours : 0) }' "$work/batch/ours.tsv" "$work/batch/theirs.tsv")
    [ "$bad" = 0 ] && echo "  scores agree ($(wc -l < "$work/batch/ours.tsv") pairs)" ||
      echo "  $bad pairs disagree or are missing (timed all the same)"

    echo "batch: $repeats repeats of vellicor, parasail and the plain loop at 1 and $all threads, interleaved"
    batchtimes=$work/batch/times
    for repeat in $(seq "$repeats"); do
      for threads in 1 "$all"; do
        for tool in vellicor parasail loop; do
          start=$EPOCHREALTIME
          batch_run "$tool" "$threads" > /dev/null 2>&1
          end=$EPOCHREALTIME
          echo "$tool $threads $start $end" >> "$batchtimes"
        done
      done
    done
    residues() { awk '!/^>/ { n += length($0) } END { print n }' "$1"; }
    batchcells=$(($(residues "$queries") * $(residues "$targets")))  # the sum of the pairs' length products

    echo
    echo "| computation | vellicor -t 1 | peer: parasail sw_striped_sat | limit: plain parallel loop | ratios |"
    echo "|---|---|---|---|---|"
    awk -v cells="$batchcells" -v all="$all" '
      function median(list, t, n, i, j, x) {
        n = split(list, t, " ")
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
        return n % 2 ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2
      }
      function figure(s) { return sprintf("%.3f s, %.2f G cells/s", s, cells / s / 1e9) }
      { elapsed[$1 " " $2] = elapsed[$1 " " $2] " " ($4 - $3) }
      END {
        for (key in elapsed) m[key] = median(elapsed[key])
        for (k = 1; k <= 2; k++) {
          t = k == 1 ? 1 : all
          v = m["vellicor " t]; p = m["parasail " t]; l = m["loop " t]
          printf "| batch 20 x 2000, %d thread%s | %s | %s | %s | vellicor / peer %.2f; vellicor / limit %.2f |\n",
                 t, t == 1 ? "" : "s", figure(v), figure(p), figure(l), p / v, l / v
        }
        v = m["vellicor 1"] / m["vellicor " all]; p = m["parasail 1"] / m["parasail " all]
        l = m["loop 1"] / m["loop " all]
        printf "| speed-up, %d threads over 1 | %.2f | %.2f | %.2f | vellicor / limit %.2f |\n", all, v, p, l, v / l
      }' "$batchtimes"
    echo "cells: $batchcells (20 queries x 2000 targets); whole processes, reading and writing included;" \
      "medians of $repeats; ratios of speeds (above 1: vellicor faster)"
  fi
fi
