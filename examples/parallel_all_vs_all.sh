#!/bin/bash
# Many pairs split into shards run by GNU parallel (Debian package
# `parallel`), on this machine or over ssh on several, then merged:
#
#   SHARDS=8 JOBS=4 THREADS=2 examples/parallel_all_vs_all.sh \
#     -t 1 --all-vs-all -i examples/globins45.fa > all.tsv
#
# runs shard I/N for I = 1..SHARDS, JOBS at a time, each on THREADS threads,
# writing SHARD_DIR/shard_I.tsv (.json with --format json) and, once the shard
# has ended with status 0, the marker SHARD_DIR/shard_I.done; then
# examples/merge_shards.sh checks every shard and writes the merged output
# (exactly the unsharded run's) on standard output.
#
# On several machines give HOSTS, GNU parallel's --sshlogin list, e.g.
# HOSTS=8/node1,8/node2,: (8 jobs on each of node1 and node2, ':' is this
# machine). Each job then runs over ssh in the current directory's absolute
# path, so the directory (input, shard directory, VELLICOR) must be on a file
# system shared by the hosts under the same path; without one, GNU parallel's
# --transferfile/--return can carry the files instead.
#
# The arguments are vellicor's, without --shard, --threads, --quiet and
# --output; without arguments, temperature 1, all against all over
# examples/globins45.fa. Environment: VELLICOR (default: vellicor on PATH),
# SHARD_DIR (default: a new temporary directory, removed after a successful
# merge), SHARDS (default 4), JOBS (default: as many as the shards),
# THREADS (default 1), HOSTS (default: this machine only).
# Status 0 when every shard ran and the merge succeeded, non-zero otherwise.
set -euo pipefail

if [ $# -eq 0 ]; then
  set -- -t 1 --all-vs-all -i examples/globins45.fa
fi
vellicor=${VELLICOR:-vellicor}
shards=${SHARDS:-4}
jobs=${JOBS:-$shards}
threads=${THREADS:-1}
merge=$(dirname "$0")/merge_shards.sh

# The output file's extension from --format, read as slurm_all_vs_all.sh
# reads it (a copy: Slurm runs that script from its spool directory, where no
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

if [ -n "${SHARD_DIR:-}" ]; then
  shard_dir=$SHARD_DIR
  mkdir -p "$shard_dir"
  remove_shards=
else
  shard_dir=$(mktemp -d)
  remove_shards=yes
fi
shard_dir=$(realpath "$shard_dir")

# One job: the shard, then its marker only if vellicor ended with status 0.
# GNU parallel puts the shard number where {} stands; the rest is quoted for
# the shell that runs the job (locally or on the remote host).
quoted_dir=$(printf '%q' "$shard_dir")
command="rm -f $quoted_dir/shard_{}.done && $(printf '%q ' "$vellicor" "$@")"
command+="--shard {}/$shards --threads $threads --quiet --output $quoted_dir/shard_{}.$extension"
command+=" && echo {} $shards > $quoted_dir/shard_{}.done"

remote=()
if [ -n "${HOSTS:-}" ]; then
  remote=(--sshlogin "$HOSTS" --workdir "$PWD")
fi
# --halt soon,fail=1: after a failed shard start no new one, let the running
# ones end, and exit non-zero.
status=0
parallel --jobs "$jobs" --halt soon,fail=1 "${remote[@]}" "$command" ::: $(seq "$shards") ||
  status=$?
if [ "$status" -ne 0 ]; then
  echo "parallel_all_vs_all.sh: a shard failed (GNU parallel status $status); shards kept in $shard_dir" >&2
  exit 1
fi
"$merge" -n "$shards" "$shard_dir"
if [ -n "$remove_shards" ]; then rm -rf "$shard_dir"; fi
