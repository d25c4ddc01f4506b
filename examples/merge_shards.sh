#!/bin/bash
# Joins the shard files of a many-pairs run, as written by
# examples/slurm_all_vs_all.sh or examples/parallel_all_vs_all.sh, into the
# output of the unsharded run, on standard output:
#
#   examples/merge_shards.sh [-n N] SHARD_DIR > all.tsv
#
# SHARD_DIR holds shard_I.tsv (or .json, .txt) and shard_I.done for I = 1..N;
# the marker shard_I.done holds "I N" and is written only after shard I's
# vellicor run has ended with status 0. A run in which some pair failed (say
# -k above the pairs available) ends with status 8, as the unsharded run
# would, and leaves no marker: its log names the pairs. N is read from the
# markers (and must equal -n N when given). Before writing anything the script checks that every
# shard from 1 to N has its marker and its one output file, that the markers
# agree on N, and for TSV that every shard starts with the same header line.
# Then it writes shard 1 whole and, of every later shard, all but its first
# line: the TSV header, or the JSON Lines run description (whose command line
# names the shard; the first shard's is kept). Text output has no header and
# is concatenated as it is. Status 0 on success; otherwise one line on
# standard error per problem found, nothing on standard output, status 1.
set -euo pipefail

usage() {
  echo "usage: merge_shards.sh [-n N] SHARD_DIR" >&2
  exit 2
}
expected=
while getopts n: option; do
  case $option in
    n) expected=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || usage
dir=$1
fail() {
  echo "merge_shards.sh: $*" >&2
  exit 1
}
[ -d "$dir" ] || fail "$dir is not a directory"

count=$expected
shopt -s nullglob
markers=("$dir"/shard_*.done)
[ ${#markers[@]} -gt 0 ] || fail "no shard_*.done marker in $dir: no shard has finished"
for marker in "${markers[@]}"; do
  read -r index total < "$marker" || fail "$marker is empty"
  [ "$(basename "$marker")" = "shard_$index.done" ] || fail "$marker names shard $index"
  if [ -z "$count" ]; then count=$total; fi
  [ "$total" = "$count" ] || fail "$marker says $total shards, another marker or -n says $count"
done
case $count in
  '' | *[!0-9]* | 0*) fail "bad shard count '$count'" ;;
esac

problems=0
extension=
for index in $(seq "$count"); do
  files=()
  for candidate in "$dir/shard_$index".{tsv,json,txt}; do
    if [ -e "$candidate" ]; then files+=("$candidate"); fi
  done
  if [ ! -e "$dir/shard_$index.done" ]; then
    echo "merge_shards.sh: shard $index of $count has not finished (no $dir/shard_$index.done)" >&2
    problems=$((problems + 1))
  elif [ ${#files[@]} -ne 1 ]; then
    echo "merge_shards.sh: shard $index of $count has ${#files[@]} output files in $dir" >&2
    problems=$((problems + 1))
  else
    this=${files[0]##*.}
    if [ -z "$extension" ]; then extension=$this; fi
    if [ "$this" != "$extension" ]; then
      echo "merge_shards.sh: ${files[0]} is .$this, shard 1 is .$extension" >&2
      problems=$((problems + 1))
    fi
  fi
done
[ "$problems" -eq 0 ] || fail "$problems of $count shards missing or incomplete; nothing merged"

if [ "$extension" = tsv ]; then
  header=$(head -n 1 "$dir/shard_1.tsv")
  for index in $(seq 2 "$count"); do
    [ "$(head -n 1 "$dir/shard_$index.tsv")" = "$header" ] ||
      fail "shard $index starts with another header than shard 1"
  done
fi

cat "$dir/shard_1.$extension"
for index in $(seq 2 "$count"); do
  if [ "$extension" = txt ]; then
    cat "$dir/shard_$index.$extension"
  else
    tail -n +2 "$dir/shard_$index.$extension"
  fi
done
