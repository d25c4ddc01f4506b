#!/bin/bash
# Many pairs as a Slurm array job: array task I of N runs shard I/N of the
# pairs on the task's CPUs and writes SHARD_DIR/shard_I.tsv (.json with
# --format json), then the marker SHARD_DIR/shard_I.done once vellicor has
# ended with status 0. examples/merge_shards.sh joins the shards afterwards and
# refuses to if any of them is missing or incomplete.
#
# Submit it yourself, the array size being the number of shards:
#
#   export VELLICOR=$PWD/build/release/vellicor SHARD_DIR=$PWD/shards
#   sbatch --array=1-8 --cpus-per-task=4 examples/slurm_all_vs_all.sh \
#     -t 1 --all-vs-all -i examples/globins45.fa
#   examples/merge_shards.sh shards > all.tsv
#
# or run it outside a job and it submits itself with --array=1-$SHARDS and
# --cpus-per-task=$CPUS (any other sbatch option goes through sbatch's own
# SBATCH_* variables, e.g. SBATCH_PARTITION, SBATCH_WAIT=1):
#
#   SHARDS=8 CPUS=4 examples/slurm_all_vs_all.sh -t 1 --all-vs-all -i examples/globins45.fa
#
# The arguments are vellicor's, without --shard, --threads, --quiet and
# --output (the script adds them); relative paths are taken from the directory
# of submission, where Slurm starts each task. Without arguments: temperature 1,
# all against all over examples/globins45.fa.
#
# Environment: VELLICOR, the program (default: vellicor on PATH); SHARD_DIR,
# the directory of the shard files (default: shards, created if missing; use a
# fresh one for each run); SHARDS and CPUS when the script submits itself
# (default 4 and 1). Slurm's job output goes to slurm-JOB_TASK.out.
#
#SBATCH --job-name=vellicor
#SBATCH --array=1-4
#SBATCH --cpus-per-task=1
#SBATCH --output=slurm-%A_%a.out
set -euo pipefail

if [ $# -eq 0 ]; then
  set -- -t 1 --all-vs-all -i examples/globins45.fa
fi
vellicor=${VELLICOR:-vellicor}
shard_dir=${SHARD_DIR:-shards}

if [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
  if [ -n "${SLURM_JOB_ID:-}" ]; then
    echo "slurm_all_vs_all.sh: job $SLURM_JOB_ID is not an array job; submit with sbatch --array=1-N" >&2
    exit 2
  fi
  exec sbatch --array="1-${SHARDS:-4}" --cpus-per-task="${CPUS:-1}" "$0" "$@"
fi

# Shard numbers run from 1 to the task count whatever the array's first index,
# so --array=0-7 works as well as --array=1-8; a step or a gap would leave
# shards out, and is refused.
count=$SLURM_ARRAY_TASK_COUNT
index=$((SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN + 1))
if [ $((SLURM_ARRAY_TASK_MAX - SLURM_ARRAY_TASK_MIN + 1)) -ne "$count" ]; then
  echo "slurm_all_vs_all.sh: the array must be contiguous (--array=1-N), got" \
    "$SLURM_ARRAY_TASK_MIN-$SLURM_ARRAY_TASK_MAX with $count tasks" >&2
  exit 2
fi

# The output file's extension from --format, read as parallel_all_vs_all.sh
# reads it (a copy: Slurm runs this script from its spool directory, where no
# shared file sits beside it).
format=tsv
previous=
for argument in "$@"; do
  case $argument in
    --format=*) format=${argument#--format=} ;;
    *) if [ "$previous" = --format ]; then format=$argument; fi ;;
  esac
  previous=$argument
done
case $format in
  json) extension=json ;;
  text) extension=txt ;;
  *) extension=tsv ;;
esac

mkdir -p "$shard_dir"
output=$shard_dir/shard_$index.$extension
marker=$shard_dir/shard_$index.done
# A marker left by an earlier run of this shard must not vouch for this one.
rm -f "$marker"
"$vellicor" "$@" --shard "$index/$count" --threads "${SLURM_CPUS_PER_TASK:-1}" --quiet \
  --output "$output"
echo "$index $count" > "$marker.partial"
mv "$marker.partial" "$marker"
