#!/bin/bash
# The Slurm recipe on a real one-node Slurm: starts munged, slurmctld and
# slurmd (no systemd needed; everything they write lives in a temporary
# directory, on their own socket and ports), submits
# examples/slurm_all_vs_all.sh as a 4-task array over examples/globins45.fa,
# merges the shards with examples/merge_shards.sh and compares the result byte
# for byte with the single-process run. Then a 3-task array in JSON, the
# script submitting itself as 2 tasks, and a failing array whose merge must be
# refused. Every daemon started is stopped
# on exit.
#
#   bash tests/cluster/slurm_test.sh build/release/vellicor
#
# Needs root (Slurm runs as root here); installs Debian's slurm-wlm and munge
# when they are missing. Status 0 on success, otherwise 1 with a message.
set -euo pipefail

fail() {
  echo "slurm_test: FAIL: $*" >&2
  exit 1
}
[ $# -eq 1 ] || fail "usage: slurm_test.sh VELLICOR_BINARY"
[ -x "$1" ] || fail "$1 is not an executable"
vellicor=$(realpath "$1")
repo=$(realpath "$(dirname "$0")/../..")
[ "$(id -u)" = 0 ] || fail "needs root: Slurm runs as root in this test"

if ! command -v slurmctld > /dev/null || ! command -v slurmd > /dev/null ||
  ! command -v sbatch > /dev/null || ! command -v munged > /dev/null; then
  echo "slurm_test: installing slurm-wlm and munge"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq slurm-wlm munge > /dev/null
fi

work=$(mktemp -d /tmp/slurm_test.XXXXXX)
chmod 700 "$work"
pids=()
cleanup() {
  status=$?
  if [ -n "${SLURM_CONF:-}" ] && [ -f "$SLURM_CONF" ]; then
    scancel --quiet --user=root 2> /dev/null || true
  fi
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do
      kill -0 "$pid" 2> /dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2> /dev/null || true
  done
  if [ "$status" -ne 0 ]; then
    for log in "$work"/*.log; do
      [ -f "$log" ] || continue
      echo "--- last lines of $(basename "$log")" >&2
      tail -n 20 "$log" >&2
    done
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# munged, on its own key and socket.
mkdir -m 700 "$work/munge"
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$work/munge/munge.key"
socket=$work/munge/munge.socket
munged --foreground --force --socket="$socket" --key-file="$work/munge/munge.key" \
  --pid-file="$work/munge/munged.pid" --seed-file="$work/munge/munged.seed" \
  --log-file="$work/munged.log" > "$work/munged.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -S "$socket" ] && break
  sleep 0.1
done
[ -S "$socket" ] || fail "munged did not create its socket"
munge --socket="$socket" -n | unmunge --socket="$socket" > /dev/null ||
  fail "munge credentials do not round-trip"

# A one-node cluster on this machine, on ports other than Slurm's defaults.
host=$(hostname -s)
cpus=$(nproc)
mkdir -p "$work/state" "$work/spool"
export SLURM_CONF=$work/slurm.conf
cat > "$SLURM_CONF" << EOF
ClusterName=vellicortest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=16817
SlurmdPort=16818
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/backfill
MpiDefault=none
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
ReturnToService=2
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
slurmctld -D -i -f "$SLURM_CONF" > "$work/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -N "$host" -f "$SLURM_CONF" > "$work/slurmd.out" 2>&1 &
pids+=($!)

state=
for _ in $(seq 120); do
  state=$(sinfo -h -N -o '%t' 2> /dev/null || true)
  [ "$state" = idle ] && break
  sleep 0.5
done
[ "$state" = idle ] || fail "the node is not idle after 60 s (sinfo says '$state')"
echo "slurm_test: node $host idle with $cpus CPUs"

cd "$work"
cp "$repo/examples/globins45.fa" "$work/"
export VELLICOR=$vellicor
cpus_per_task=$((cpus >= 2 ? 2 : 1))

# run_array NAME TASKS VELLICOR_ARGUMENTS...: the array job into shards_NAME,
# waiting for its end; sbatch's status (non-zero if a task failed).
run_array() {
  name=$1
  tasks=$2
  shift 2
  SHARD_DIR=$work/shards_$name timeout 600 sbatch --wait --quiet --array="1-$tasks" \
    --cpus-per-task="$cpus_per_task" --output="$work/job_${name}_%a.log" \
    "$repo/examples/slurm_all_vs_all.sh" "$@"
}

"$vellicor" -t 1 --all-vs-all -i globins45.fa --quiet > expected.tsv
run_array tsv 4 -t 1 --all-vs-all -i globins45.fa || fail "the 4-task array job failed"
"$repo/examples/merge_shards.sh" -n 4 shards_tsv > merged.tsv || fail "merge_shards.sh refused the 4 shards"
cmp expected.tsv merged.tsv || fail "4 merged shards differ from the single-process run"
[ "$(wc -l < merged.tsv)" -eq 991 ] || fail "merged TSV has $(wc -l < merged.tsv) lines, not 991"
echo "slurm_test: 4 shards of 990 pairs, merged: identical to the single-process run"

"$vellicor" -t 1 --all-vs-all -i globins45.fa --quiet --format json > expected.json
run_array json 3 -t 1 --all-vs-all -i globins45.fa --format json || fail "the 3-task JSON array job failed"
"$repo/examples/merge_shards.sh" shards_json > merged.json || fail "merge_shards.sh refused the 3 JSON shards"
cmp <(tail -n +2 expected.json) <(tail -n +2 merged.json) ||
  fail "3 merged JSON shards differ from the single-process run"
grep -q '"--shard","1/3"' <(head -n 1 merged.json) || fail "the merged JSON does not start with shard 1's run line"
echo "slurm_test: 3 JSON shards, merged: identical rows, shard 1's run line"

# Run outside a job, the script submits itself as an array of $SHARDS tasks.
SHARDS=2 CPUS=1 SBATCH_WAIT=1 SHARD_DIR=$work/shards_self timeout 600 \
  "$repo/examples/slurm_all_vs_all.sh" -t 1 --all-vs-all -i globins45.fa > /dev/null ||
  fail "the self-submitted 2-task array job failed"
"$repo/examples/merge_shards.sh" -n 2 shards_self | cmp - expected.tsv ||
  fail "2 merged shards of the self-submitted job differ from the single-process run"
echo "slurm_test: self-submitted as 2 shards, merged: identical to the single-process run"

# A task whose vellicor fails leaves no marker: the job fails, the merge refuses.
if run_array bad 2 -t 1 --all-vs-all -i missing.fa 2> /dev/null; then
  fail "an array job whose tasks fail ended with status 0"
fi
if "$repo/examples/merge_shards.sh" shards_bad > /dev/null 2> merge_bad.err; then
  fail "merge_shards.sh merged shards that failed"
fi
echo "slurm_test: failing tasks: job status non-zero, merge refused ($(head -n 1 merge_bad.err))"
echo "slurm_test: PASS"
