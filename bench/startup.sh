#!/bin/bash
# vellicor's start-up against its floor: `vellicor -t 1` on a pair of two
# 13-letter proteins (and `vellicor --version`) beside bench/startup_minimal,
# a C++ program that writes one line through iostreams, built with the
# project's flags and linked as vellicor is (the C++ runtime linked in).
# hyperfine runs the three commands in one call, without a shell (-N), RUNS
# times each after a warm-up; that is repeated ROUNDS times, since the
# machine's load drifts from one call to the next, and the script prints
# each round's medians and the median over the rounds of the ratios to the
# minimal program. Not a test; run by hand from anywhere:
#
#   bench/startup.sh [--no-build] [--also VELLICOR] [RUNS] [ROUNDS]
#
# RUNS defaults to 300, ROUNDS to 10. --also adds another build's `-t 1` on
# the same pair to each round (a build from before a change, say). Needs
# hyperfine and python3.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=1
also=""
while [ $# -gt 0 ]; do
  case $1 in
    --no-build) build=0 ;;
    --also) also=$(realpath "$2"); shift ;;
    *) break ;;
  esac
  shift
done
runs=${1:-300}
rounds=${2:-10}
for tool in hyperfine python3; do
  command -v $tool > /dev/null || {
    echo "startup.sh: $tool not found (apt-get install $tool)" >&2
    exit 2
  }
done
if [ $build = 1 ]; then
  (cd "$root" && cmake --preset release > /dev/null &&
    cmake --build --preset release -j4 --target vellicor startup_minimal > /dev/null)
fi
vellicor=$root/build/release/vellicor
minimal=$root/build/release/bench/startup_minimal
for program in "$vellicor" "$minimal" $also; do
  [ -x "$program" ] || { echo "startup.sh: no $program: build the release preset" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '>a\nMKVLAAGIVGLLA\n>b\nMKVLSAGIVALLA\n' > "$work/pair.fa"
# Each program runs from a copy made here: how a file came into the page
# cache changes what a start costs (a binary as the linker wrote it took
# about 10 page faults more per run than a copy of it, some 0.1 ms), so all
# of them are written alike.
mkdir "$work/minimal" "$work/vellicor" "$work/also"
cp "$minimal" "$work/minimal/" && minimal=$work/minimal/$(basename "$minimal")
cp "$vellicor" "$work/vellicor/" && vellicor=$work/vellicor/vellicor
if [ -n "$also" ]; then cp "$also" "$work/also/" && also=$work/also/$(basename "$also"); fi

echo "processor: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) CPUs;" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
  commands=("$minimal" "$vellicor -t 1 $work/pair.fa" "$vellicor --version")
  [ -z "$also" ] || commands+=("$also -t 1 $work/pair.fa")
  hyperfine -N --warmup 50 --runs "$runs" --export-json "$work/round$round.json" "${commands[@]}" \
    > /dev/null 2> "$work/hyperfine.log" ||
    { cat "$work/hyperfine.log" >&2; exit 1; }  # its warnings of outliers are left out
done
python3 - "$work" "$rounds" << 'PYTHON'
import json
import statistics
import sys

work, rounds = sys.argv[1], int(sys.argv[2])
results = [json.load(open("%s/round%d.json" % (work, r + 1)))["results"] for r in range(rounds)]
names = ["minimal program", "vellicor -t 1 on a 13 x 13 pair", "vellicor --version", "--also's -t 1"]
names = names[: len(results[0])]
print("| round | " + " | ".join(names) + " |")
print("|---" * (len(names) + 1) + "|")
for r, result in enumerate(results):
    print("| %d | " % (r + 1) + " | ".join("%.3f ms" % (x["median"] * 1e3) for x in result) + " |")
ratios = [statistics.median(result[k]["median"] / result[0]["median"] for result in results)
          for k in range(len(names))]
print("| median ratio to the minimal program | " + " | ".join("%.2f" % ratio for ratio in ratios) + " |")
PYTHON
