#!/usr/bin/env bash
# examples/Snakefile on the shipped family: the dry run plans every shard and
# the merge, and the real run's merged TSV is byte for byte the unsharded
# run's. Skipped (status 77) when snakemake is not installed.
# Usage: snakemake_test.sh VELLICOR SOURCE_DIR
set -euo pipefail
vellicor=$1 source=$2
if ! command -v snakemake >/dev/null; then
  echo "snakemake is not installed: skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
config=(vellicor="$vellicor" input="$source/examples/globins45.fa" shards=3 args="-t 1" out=run)

plan=$(snakemake -s "$source/examples/Snakefile" -n --cores 4 --config "${config[@]}")
if [ "$(grep -c '^rule shard:' <<<"$plan")" != 3 ] || [ "$(grep -c '^rule merge:' <<<"$plan")" != 1 ]; then
  echo "the dry run does not plan 3 shards and a merge:"
  echo "$plan"
  exit 1
fi
[ ! -e run ] || { echo "the dry run wrote run/"; exit 1; }

snakemake -s "$source/examples/Snakefile" --cores 4 --quiet --config "${config[@]}" >/dev/null 2>snakemake.log ||
  { cat snakemake.log; exit 1; }
"$vellicor" -t 1 --all-vs-all -i "$source/examples/globins45.fa" --quiet > whole.tsv
cmp run/all.tsv whole.tsv
[ "$(ls run/shard_*.tsv | wc -l)" = 3 ]
echo "merged $(($(wc -l < whole.tsv) - 1)) rows from 3 shards"
