#!/usr/bin/env python3
"""The calibration of a search's E-values without shuffles, measured through
the program itself (its --all-vs-all and --query/--target runs, as a user
runs them), and its E-values beside ssearch36's on the same search.

1. Null pairs: the fraction of pairs whose p = 1 - exp(-E) is below alpha =
   0.1, 0.01, 0.001, for the optimal score and the vellicor at T = 0.5, 1,
   2, 1/lambda_u and 5 (BLOSUM62 11/1), on two sets of equal-length
   sequences, every pair of a set compared (--all-vs-all --database-size 1,
   so that E is the pair's own: one record of the set's length):
     random:   150 sequences of 150 residues drawn from the Robinson and
               Robinson background (the frequencies the table was fitted at);
     shuffled: the 86 proteins of bench/data/swsmall.fasta with at least 150
               residues, cut to their first 150 and permuted uniformly (each
               keeps its own, real, composition).
   T = 1/lambda_u and 5 are beyond the table (the vellicor grows in
   proportion to the length there): their statistics are the run's own fit.
2. A search: three globins against a database of the 45 globins, the 143
   Swiss-Prot domains and those 143 shuffled (331 records), by the program
   (-t 1) and by ssearch36 (BLOSUM62 11/1, its own statistics), the E-values
   of each hit side by side: the ratio of the program's optimal-score and
   vellicor E-values to ssearch36's, for moderate hits (ssearch36 E between
   1e-10 and 1) and strong ones (below 1e-10).

Usage: bench/search_statistics.py [VELLICOR [SSEARCH36]]
Defaults: build/release/vellicor and ssearch36 on PATH (part 2 is skipped
without it). Deterministic: the random sequences and shuffles are seeded.
"""
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data")
LETTERS = "ARNDCQEGHILKMFPSTWYV"
ROBINSON = [35155, 23105, 20212, 24161, 8669, 19208, 28354, 33229, 9906, 23161, 40625, 25872, 10101, 17367,
            23435, 32070, 26311, 5990, 14488, 29012]
NATURAL = 3.14856  # 1/lambda_u of BLOSUM62 over the Robinson and Robinson background
TEMPERATURES = [0.5, 1, 2, NATURAL, 5]
ALPHAS = [0.1, 0.01, 0.001]


def read_fasta(path):
    records = []
    for line in open(path):
        line = line.strip()
        if line.startswith(">"):
            records.append([line[1:].split()[0], ""])
        elif line and records:
            records[-1][1] += line
    return records


def write_fasta(path, records):
    with open(path, "w") as out:
        for name, sequence in records:
            out.write(">%s\n%s\n" % (name, sequence))


def permute(sequence, rng):
    letters = list(sequence)
    rng.shuffle(letters)  # uniform
    return "".join(letters)


def tsv(vellicor, arguments):
    done = subprocess.run([vellicor] + arguments, check=True, capture_output=True, text=True)
    lines = done.stdout.splitlines()
    names = lines[0].split("\t")
    return [dict(zip(names, line.split("\t"))) for line in lines[1:]], done.stderr


def calibration(vellicor, name, records, scratch):
    path = os.path.join(scratch, name + ".fa")
    write_fasta(path, records)
    scan = ",".join("%g" % t for t in TEMPERATURES)
    rows, errors = tsv(vellicor, ["-t", scan, "-v", "-q", "--all-vs-all", "-i", path, "--database-size", "1"])
    pairs = len(records) * (len(records) - 1) // 2
    print("\n%s: %d pairs (binomial sd at alpha: %s); %s" % (
        name, pairs, ", ".join("%.2g" % math.sqrt(a * (1 - a) / pairs) for a in ALPHAS),
        errors.strip().replace("vellicor: ", "")))
    print("| statistic | T | p < 0.1 | p < 0.01 | p < 0.001 |")
    print("|---|---|---|---|---|")

    def fractions(values):
        return " | ".join("%.4f" % (sum(1 for p in values if p < a) / len(values)) for a in ALPHAS)

    def p_of(cell):
        return -math.expm1(-float(cell))

    optimal = [p_of(row["opt_score_evalue"]) for row in rows if row["temperature"] == "1"]
    print("| optimal score | | %s |" % fractions(optimal))
    for t in TEMPERATURES:
        values = [p_of(row["evalue"]) for row in rows if abs(float(row["temperature"]) - t) < 1e-4 * t]
        print("| vellicor | %g | %s |" % (t, fractions(values)))


def ssearch_evalues(ssearch, query, database):
    done = subprocess.run([ssearch, "-q", "-m", "8", "-E", "1000", "-b", "1000", "-s", "BP62", "-f", "-11",
                           "-g", "-1", query, database], check=True, capture_output=True, text=True)
    found = {}
    for line in done.stdout.splitlines():
        if line.startswith("#") or not line.strip():
            continue
        cells = line.split("\t")
        found.setdefault(cells[1], float(cells[10]))  # the best alignment of each target
    return found


def comparison(vellicor, ssearch, scratch):
    globins = read_fasta(os.path.join(DATA, "globins45.fa"))
    domains = read_fasta(os.path.join(DATA, "swsmall.fasta"))
    rng = random.Random(7)
    shuffled = [("shuffled_" + name, permute(sequence, rng)) for name, sequence in domains]
    database = os.path.join(scratch, "database.fa")
    write_fasta(database, globins + domains + shuffled)
    print("\nSearch: 3 globins against %d records (45 globins, %d domains, %d shuffled domains)"
          % (len(globins) + 2 * len(domains), len(domains), len(shuffled)))
    print("| query | hits | moderate: median ratio opt / vellicor (worst) | strong: median ratio opt / vellicor (worst) |")
    print("|---|---|---|---|")
    for query_name, query_sequence in (globins[0], globins[15], globins[30]):
        query = os.path.join(scratch, "query.fa")
        write_fasta(query, [(query_name, query_sequence)])
        theirs = ssearch_evalues(ssearch, query, database)
        rows, _ = tsv(vellicor, ["-t", "1", "-q", "--query", query, "--target", database])
        groups = {"moderate": ([], []), "strong": ([], [])}
        for row in rows:
            reference = theirs.get(row["target"])
            if reference is None or reference >= 1 or reference == 0:
                continue
            group = groups["moderate" if reference > 1e-10 else "strong"]
            group[0].append(math.log10(float(row["opt_score_evalue"]) / reference))
            group[1].append(math.log10(float(row["evalue"]) / reference))

        def summary(logs):
            if not logs:
                return "-"
            logs = sorted(logs)
            worst = max(logs, key=abs)
            return "%.2g (%.2g)" % (10 ** logs[len(logs) // 2], 10 ** worst)

        print("| %s | %d | %s / %s | %s / %s |" % (
            query_name, sum(len(g[0]) for g in groups.values()), summary(groups["moderate"][0]),
            summary(groups["moderate"][1]), summary(groups["strong"][0]), summary(groups["strong"][1])))


def main():
    vellicor = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "release", "vellicor")
    ssearch = sys.argv[2] if len(sys.argv) > 2 else shutil.which("ssearch36")
    with tempfile.TemporaryDirectory() as scratch:
        rng = random.Random(11)
        randoms = [("random%03d" % i, "".join(rng.choices(LETTERS, weights=ROBINSON, k=150)))
                   for i in range(150)]
        calibration(vellicor, "random", randoms, scratch)
        rng = random.Random(13)
        real = [(name, permute(sequence[:150], rng))
                for name, sequence in read_fasta(os.path.join(DATA, "swsmall.fasta")) if len(sequence) >= 150]
        calibration(vellicor, "shuffled", real, scratch)
        if ssearch:
            comparison(vellicor, ssearch, scratch)
        else:
            print("\nssearch36 not found: no comparison")


if __name__ == "__main__":
    main()
