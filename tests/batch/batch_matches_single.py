#!/usr/bin/env python3
"""Every row of a many-pairs run equals the single-pair run of that pair.

For each mode, runs the batch (TSV, with 1 and with 3 threads, all against
all and query against target) and, for every pair, the single-pair program on
a file holding just the two records; the numbers must be the same text. Also
checks that the shards of a run, concatenated in order, give the unsharded
rows, and that JSON holds the same numbers.

Usage: batch_matches_single.py VELLICOR FASTA
"""
import json
import os
import subprocess
import sys
import tempfile

MODES = [["-t", "1"], ["-t", "2.5", "--word", "3"], ["--shuffle", "1"], ["--entropy"], ["-k", "3"],
         ["-t", "0.5", "-s", "pam250", "--open", "8", "--ext", "2"]]


def records(path):
    found, current = [], None
    with open(path, newline="") as text:
        for line in text:
            if line.startswith(">"):
                current = [line.rstrip("\r\n"), []]
                found.append(current)
            elif current is not None:
                current[1].append(line)
    return [(header, "".join(lines)) for header, lines in found]


def run(binary, arguments, stdin=None):
    done = subprocess.run([binary] + arguments, input=stdin, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{arguments}: status {done.returncode}: {done.stderr}")
    return done.stdout


def single_rows(binary, mode, first, second):
    """The single-pair report's numbers, as the TSV columns after the lengths."""
    text = "".join(f"{header}\n{body}" for header, body in (first, second))
    lines = run(binary, mode, stdin=text).splitlines()
    if mode[0] == "--entropy":
        return [[lines[1]]]
    if mode[0] == "-k":
        rows, previous = [], 0
        for line in lines[1:]:
            rank, total = line.split()
            rows.append([rank, str(int(total) - previous), total])
            previous = int(total)
        return rows
    return [lines[1].split()]


# A search's figures against its database (E-values, bits): no single-pair
# run has them.
SEARCH_COLUMNS = {"opt_score_bits", "opt_score_evalue", "vellicor_bits", "evalue"}


def pair_rows(lines):
    """The batch rows as the single-pair numbers: the two ids, then every
    column after the lengths but the search's."""
    names = lines[0].split("\t")
    keep = [k for k, name in enumerate(names) if k < 2 or (k >= 4 and name not in SEARCH_COLUMNS)]
    return [[line.split("\t")[k] for k in keep] for line in lines[1:]]


def main():
    binary, fasta = sys.argv[1], sys.argv[2]
    entries = records(fasta)
    ids = [header[1:].split()[0] for header, _ in entries]
    failures = 0
    for mode in MODES:
        expected = []
        for i in range(len(entries)):
            for j in range(i + 1, len(entries)):
                for row in single_rows(binary, mode, entries[i], entries[j]):
                    expected.append([ids[i], ids[j]] + row)
        for threads in ["1", "3"]:
            got = pair_rows(run(binary, mode + ["--all-vs-all", "-i", fasta, "--threads", threads]).splitlines())
            if got != expected:
                print(f"{mode} threads {threads}: batch rows differ\n{got}\n{expected}")
                failures += 1
        sharded = []
        for index in range(1, 5):
            sharded += run(binary, mode + ["--all-vs-all", "-i", fasta, "--shard", f"{index}/4"]).splitlines()[1:]
        whole = run(binary, mode + ["--all-vs-all", "-i", fasta]).splitlines()[1:]
        if sharded != whole:
            print(f"{mode}: concatenated shards differ from the whole run")
            failures += 1
        # Query against target: the same pairs, in query-major order (the
        # hit list's sorting is held by its own golden rows).
        with tempfile.TemporaryDirectory() as scratch:
            head = os.path.join(scratch, "head.fa")
            tail = os.path.join(scratch, "tail.fa")
            with open(head, "w") as out:
                out.write(f"{entries[0][0]}\n{entries[0][1]}")
            with open(tail, "w") as out:
                out.write("".join(f"{h}\n{b}" for h, b in entries[1:]))
            got = pair_rows(run(binary, mode + ["--query", head, "--target", tail, "--threads", "2", "--sort", "none"]).splitlines())
            want = [row for row in expected if row[0] == ids[0]]
            if got != want:
                print(f"{mode}: query against target differs\n{got}\n{want}")
                failures += 1
        # JSON: the same numbers.
        lines = run(binary, mode + ["--all-vs-all", "-i", fasta, "--format", "json"]).splitlines()
        header = json.loads(lines[0])
        if header["program"] != "vellicor" or header["command_line"][-2:] != ["--format", "json"]:
            print(f"{mode}: JSON run header {header}")
            failures += 1
        pairs = [json.loads(line) for line in lines[1:]]
        if len(pairs) != len(entries) * (len(entries) - 1) // 2:
            print(f"{mode}: {len(pairs)} JSON pairs")
            failures += 1
        first = pairs[0]
        want = [row for row in expected if row[:2] == [first["query"], first["target"]]]
        if mode[0] == "-k":
            got = [str(score) for score in first["scores"]]
            if got != [row[3] for row in want]:
                print(f"{mode}: JSON scores {got} vs {want}")
                failures += 1
        elif mode[0] == "--entropy":
            if float(first["entropy_score"]) != float(want[0][2]):
                print(f"{mode}: JSON entropy {first} vs {want}")
                failures += 1
        elif float(first["vellicor"]) != float(want[0][3]) or str(first["opt_score"]) != want[0][4]:
            print(f"{mode}: JSON numbers {first} vs {want}")
            failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
