#!/bin/bash
# One query against a database of 20,000 random proteins in temperature mode
# (-t 1), the search of a user with a new sequence: the serial part of the
# run (reading the records, the hit list, the output) against the pairs
# computed on every core. With a second binary the two run side by side
# (hyperfine, interleaved) after a check that they print the same bytes.
# Not a test; it builds nothing. Run by hand:
#
#   bench/database_search.sh VELLICOR [OTHER_VELLICOR] [threads] [runs]
#
# threads defaults to every CPU, runs to 15. Beside the 300-residue query the
# script times a one-residue query over the same database: its pairs cost
# next to nothing, so its time is the serial part's. The database is made
# here from a fixed linear congruential generator (the same bytes on every
# machine): residues uniform over the 20 amino acids, lengths uniform over
# 50..500, 60 letters a line.
set -euo pipefail
[ $# -ge 1 ] || {
  echo "usage: bench/database_search.sh VELLICOR [OTHER_VELLICOR] [threads] [runs]" >&2
  exit 2
}
command -v hyperfine > /dev/null || {
  echo "database_search.sh: hyperfine not found (apt-get install hyperfine)" >&2
  exit 2
}
binaries=("$(realpath "$1")")
if [ $# -ge 2 ] && [ -n "$2" ]; then binaries+=("$(realpath "$2")"); fi
threads=${3:-$(nproc)}
runs=${4:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

PYTHONPATH=$(realpath "$(dirname "$0")") python3 - "$work" << 'PYTHON'
import sys

from seeded import AMINO, Lcg

work = sys.argv[1]


amino = AMINO
generator = Lcg(20261225)


def record(name, length):
    letters = "".join(amino[generator.below(20)] for _ in range(length))
    lines = [letters[start:start + 60] for start in range(0, length, 60)]
    return ">%s random protein\n%s\n" % (name, "\n".join(lines))


with open(work + "/query.fa", "w") as out:
    out.write(record("query", 300))
with open(work + "/one.fa", "w") as out:
    out.write(">one\nW\n")
with open(work + "/database.fa", "w") as out:
    for number in range(1, 20001):
        out.write(record("r%d" % number, 50 + generator.below(451)))
PYTHON

if [ ${#binaries[@]} -eq 2 ]; then
  for query in query one; do
    "${binaries[0]}" -t 1 --query "$work/$query.fa" --target "$work/database.fa" --threads "$threads" > "$work/first"
    "${binaries[1]}" -t 1 --query "$work/$query.fa" --target "$work/database.fa" --threads "$threads" > "$work/second"
    cmp -s "$work/first" "$work/second" || {
      echo "database_search.sh: the two binaries print different results for the $query query" >&2
      exit 1
    }
  done
  echo "the two binaries print the same bytes for both queries"
fi
echo "$(nproc) CPUs ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')), $threads threads"
commands=()
for query in query one; do
  for binary in "${binaries[@]}"; do
    commands+=("$binary -t 1 --query $work/$query.fa --target $work/database.fa --threads $threads -o /dev/null")
  done
done
hyperfine -N -w 2 -r "$runs" "${commands[@]}"
