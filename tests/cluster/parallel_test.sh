#!/bin/bash
# The GNU parallel recipe on this machine, and the checks of the merge: 5
# shards run 3 at a time over examples/globins45.fa must merge into exactly the
# single-process run (TSV, also through --sshlogin to this machine, and JSON
# but for the run line); a failing shard must fail the run; merge_shards.sh
# must refuse a missing marker, a missing output file, markers that disagree
# on the shard count, and headers that differ.
#
#   bash tests/cluster/parallel_test.sh build/release/vellicor
#
# Needs GNU parallel (Debian package `parallel`). Status 0 on success,
# otherwise 1 with a message.
set -euo pipefail

fail() {
  echo "parallel_test: FAIL: $*" >&2
  exit 1
}
[ $# -eq 1 ] || fail "usage: parallel_test.sh VELLICOR_BINARY"
[ -x "$1" ] || fail "$1 is not an executable"
command -v parallel > /dev/null || fail "GNU parallel is not installed (apt-get install parallel)"
vellicor=$(realpath "$1")
repo=$(realpath "$(dirname "$0")/../..")
recipe=$repo/examples/parallel_all_vs_all.sh
merge=$repo/examples/merge_shards.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$repo/examples/globins45.fa" .
export VELLICOR=$vellicor

"$vellicor" -t 1 --all-vs-all -i globins45.fa --quiet > expected.tsv
SHARDS=5 JOBS=3 THREADS=2 "$recipe" -t 1 --all-vs-all -i globins45.fa > merged.tsv ||
  fail "the 5-shard run failed"
cmp expected.tsv merged.tsv || fail "5 merged shards differ from the single-process run"

# The same through GNU parallel's --sshlogin, ':' standing for this machine.
SHARDS=4 HOSTS=2/: "$recipe" -t 1 --all-vs-all -i globins45.fa > merged_hosts.tsv ||
  fail "the 4-shard run with HOSTS failed"
cmp expected.tsv merged_hosts.tsv || fail "4 merged shards run with HOSTS differ from the single-process run"

"$vellicor" -t 1 --all-vs-all -i globins45.fa --quiet --format json > expected.json
SHARDS=3 SHARD_DIR=json "$recipe" -t 1 --all-vs-all -i globins45.fa --format json > merged.json ||
  fail "the 3-shard JSON run failed"
cmp <(tail -n +2 expected.json) <(tail -n +2 merged.json) || fail "3 merged JSON shards differ"
grep -q '"--shard","1/3"' <(head -n 1 merged.json) || fail "the merged JSON does not start with shard 1's run line"

if SHARDS=2 "$recipe" -t 1 --all-vs-all -i missing.fa > /dev/null 2>&1; then
  fail "a run whose shards fail ended with status 0"
fi

# refuse CASE SETUP...: a copy of the JSON shards, changed by the commands
# SETUP, must make the merge fail and write nothing on standard output.
refuse() {
  name=$1
  shift
  rm -rf broken
  cp -r json broken
  (cd broken && eval "$*")
  if "$merge" broken > out 2> err; then fail "merge_shards.sh merged shards with $name"; fi
  [ ! -s out ] || fail "merge_shards.sh wrote output for shards with $name"
  echo "parallel_test: $name refused: $(head -n 1 err)"
}
refuse "a missing marker" rm shard_2.done
refuse "a missing output" rm shard_3.json
refuse "markers of different counts" "echo 3 4 > shard_3.done"
refuse "a marker of another shard" "echo 2 3 > shard_3.done"
refuse "two output files of one shard" cp shard_2.json shard_2.tsv
if "$merge" -n 4 json > /dev/null 2>&1; then fail "merge_shards.sh -n 4 merged 3 shards"; fi
mkdir tsv
for index in 1 2; do
  "$vellicor" -t 1 --all-vs-all -i globins45.fa --quiet --shard "$index/2" --output "tsv/shard_$index.tsv"
  echo "$index 2" > "tsv/shard_$index.done"
done
"$merge" tsv | cmp - expected.tsv || fail "2 TSV shards merged by hand differ"
sed -i '1s/^query/first/' tsv/shard_2.tsv
if "$merge" tsv > /dev/null 2>&1; then fail "merge_shards.sh merged TSV shards of different headers"; fi
echo "parallel_test: PASS"
