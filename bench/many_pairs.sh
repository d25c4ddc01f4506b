#!/bin/bash
# Many pairs per process: all against all in temperature mode (-t 1) over
# examples/globins45.fa (45 records, 990 pairs) and over 300 records made from
# them (the 45 and 255 mutants: 44850 pairs), with 1, 2, 4 and all threads,
# beside one process per pair and FASTA's ssearch36 (Debian package fasta3)
# doing the same comparison as a black box with the same thread counts.
# Not a test; it builds nothing. Run by hand on a quiet machine:
#
#   bench/many_pairs.sh build/release/vellicor [repeats]
#
# The runs are interleaved (every configuration once, then again, `repeats`
# times, default 5) and the table gives medians: wall time, pairs a second,
# the speed-up over one thread of the same program, and, for vellicor, over
# one process per pair (a shell loop running vellicor once per pair on the
# first 100 pairs, extrapolated to the whole set).
#
# ssearch36 computes only the Smith-Waterman score (our opt_score; vellicor
# computes the partition function besides), with its SIMD kernel, and compares
# every query with every library record: n*n alignments, both orders and each
# record with itself, where vellicor computes the n(n-1)/2 pairs i < j. Its
# pairs a second count the n*n alignments it computes. Its gap of L residues
# costs -f + L*-g: -f -11 -g -1 is our --open 11 --ext 1. Before timing, the
# script checks that its scores equal our opt_score on every pair of both sets
# and says so.
set -euo pipefail
[ $# -ge 1 ] || {
  echo "usage: bench/many_pairs.sh VELLICOR_BINARY [repeats]" >&2
  exit 2
}
vellicor=$(realpath "$1")
repeats=${2:-5}
command -v ssearch36 > /dev/null || {
  echo "many_pairs.sh: ssearch36 not found (apt-get install fasta3)" >&2
  exit 2
}
globins=$(realpath "$(dirname "$0")/../examples/globins45.fa")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

PYTHONPATH=$(realpath "$(dirname "$0")") exec python3 - "$vellicor" "$repeats" "$globins" "$work" << 'PYTHON'
import os, re, statistics, subprocess, sys, time

from seeded import AMINO, Lcg

vellicor, repeats, globins, work = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
os.chdir(work)


def read_fasta(path):
    records, name = [], None
    for line in open(path):
        line = line.strip()
        if line.startswith(">"):
            name = line[1:].split()[0]
            records.append([name, ""])
        elif name is not None:
            records[-1][1] += line
    return records


def write_fasta(path, records):
    with open(path, "w") as out:
        for name, letters in records:
            out.write(">" + name + "\n")
            for start in range(0, len(letters), 60):
                out.write(letters[start:start + 60] + "\n")


# The 300-record set: the 45 records and 255 mutants of them, from a fixed
# linear congruential generator (the same bytes on every machine and Python):
# each residue is substituted with probability 0.15, deleted with 0.01, and
# followed by an inserted residue with 0.01.
amino = AMINO
originals = read_fasta(globins)
generator = Lcg(20261223)
many = list(originals)
for index in range(300 - len(originals)):
    name, letters = originals[index % len(originals)]
    mutant = []
    for letter in letters:
        roll = generator.below(1000)
        if roll < 10:
            continue
        mutant.append(amino[generator.below(20)] if roll < 160 else letter)
        if generator.below(1000) < 10:
            mutant.append(amino[generator.below(20)])
    many.append(["%s_m%d" % (name, index // len(originals) + 1), "".join(mutant)])
write_fasta("globins45.fa", originals)
write_fasta("globins300.fa", many)
sets = [("globins45", originals), ("globins300", many)]

cpus = os.cpu_count()
thread_counts = sorted(set([1, 2, 4, cpus]))
loop_pairs = 100


def run(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def ssearch_command(name, count, threads):
    fasta = name + ".fa"
    return ["ssearch36", "-q", "-p", "-s", "BL62", "-f", "-11", "-g", "-1", "-z", "-1", "-d", "0",
            "-b", "=%d" % count, "-T", str(threads), fasta, fasta]


# ssearch36's scores against our opt_score, every pair of each set.
for name, records in sets:
    ours = {}
    tsv = subprocess.run([vellicor, "-t", "1", "--all-vs-all", "-i", name + ".fa", "--quiet"],
                         check=True, capture_output=True, text=True).stdout.splitlines()
    for row in tsv[1:]:
        fields = row.split("\t")
        ours[(fields[0], fields[1])] = ours[(fields[1], fields[0])] = int(fields[6])
    theirs, query, listing = {}, None, False
    output = subprocess.run(ssearch_command(name, len(records), 1), check=True,
                            capture_output=True, text=True).stdout
    for line in output.splitlines():
        if re.match(r"\s*\d+>>>", line):
            query, listing = line.split(">>>")[1].split()[0], False
        elif line.startswith("The best scores are:"):
            listing = True
        elif listing and not line.strip():
            listing = False
        elif listing:
            target = line.split()[0]
            if target != query:
                theirs[(query, target)] = int(line.split()[-1])
    differ = sum(1 for key, score in theirs.items() if ours.get(key) != score)
    print("%s: ssearch36 -f -11 -g -1 and vellicor's opt_score %s on %d of %d ordered pairs"
          % (name, "agree" if differ == 0 and len(theirs) == len(ours) else "DISAGREE",
             len(theirs) - differ, len(ours)))

# One process per pair: each record in a file of its own, the first pairs of
# the pair list (i < j, in the program's order).
configurations = []
for name, records in sets:
    os.makedirs(name, exist_ok=True)
    for index, (record, letters) in enumerate(records):
        write_fasta("%s/%d.fa" % (name, index), [[record, letters]])
    pairs = [(i, j) for i in range(len(records)) for j in range(i + 1, len(records))]
    loop = pairs[:loop_pairs]
    configurations.append((name, "one process per pair", 1, len(pairs),
                           len(pairs) / len(loop), loop))
    for threads in thread_counts:
        configurations.append((name, "vellicor", threads, len(pairs), 1,
                               [vellicor, "-t", "1", "--all-vs-all", "-i", name + ".fa",
                                "--quiet", "--threads", str(threads)]))
    for threads in thread_counts:
        configurations.append((name, "ssearch36", threads, len(records) ** 2, 1,
                               ssearch_command(name, len(records), threads)))


def measure(configuration):
    name, program, threads, pairs, scale, command = configuration
    if program == "one process per pair":
        start = time.perf_counter()
        for i, j in command:
            subprocess.run([vellicor, "-t", "1", "%s/%d.fa" % (name, i), "%s/%d.fa" % (name, j)],
                           check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        return (time.perf_counter() - start) * scale
    return run(command)


times = {index: [] for index in range(len(configurations))}
for repeat in range(repeats):
    for index, configuration in enumerate(configurations):
        times[index].append(measure(configuration))

median = {index: statistics.median(values) for index, values in times.items()}
print()
print("%d CPUs (%s), medians of %d interleaved runs; one process per pair: %d pairs, extrapolated"
      % (cpus, next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
                     if line.startswith("model name")), "unknown CPU"), repeats, loop_pairs))
print()
print("| set | program | threads | alignments | time (s) | pairs/s | vs 1 thread | vs one process per pair |")
print("|---|---|---|---|---|---|---|---|")
for index, (name, program, threads, pairs, scale, command) in enumerate(configurations):
    one_thread = next(i for i, c in enumerate(configurations)
                      if c[0] == name and c[1] == program and c[2] == 1)
    per_process = next(i for i, c in enumerate(configurations)
                       if c[0] == name and c[1] == "one process per pair")
    versus_process = ("%.1f" % (median[per_process] / median[index])
                      if program == "vellicor" else "")
    versus_one_thread = ("%.2f" % (median[one_thread] / median[index])
                         if program != "one process per pair" else "")
    print("| %s | %s | %d | %d | %.3g | %.0f | %s | %s |"
          % (name, program, threads, pairs, median[index], pairs / median[index],
             versus_one_thread, versus_process))
PYTHON
