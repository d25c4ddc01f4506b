#!/usr/bin/env python3
"""Reproduces the shuffles of two golden --shuffles runs outside the program:
shuffle i is Fisher-Yates from the end driven by drand48 seeded with i
(written here from the generator's definition), each scored by a single-pair
run of the program; the null sample's mean and standard deviation must print
as the golden file prints them (the optimal scores exactly, the vellicors
from their printed digits to 2e-5).

Usage: check_uniform_shuffles.py VELLICOR INPUT_DIR EXPECTED_DIR
"""
import json
import os
import subprocess
import sys
import tempfile


class Drand48:
    def __init__(self, seed):
        self.state = ((seed & 0xFFFFFFFF) << 16) | 0x330E

    def next_state(self):
        self.state = (0x5DEECE66D * self.state + 0xB) & ((1 << 48) - 1)
        return self.state


def permute(letters, seed, window):
    random = Drand48(seed)
    letters = list(letters)
    window = window or len(letters)
    for start in range(0, len(letters), window):
        piece = letters[start:start + window]
        for k in range(len(piece) - 1, 0, -1):
            j = ((k + 1) * random.next_state()) >> 48  # floor((k + 1) * u), u = X / 2^48
            piece[k], piece[j] = piece[j], piece[k]
        letters[start:start + window] = piece
    return "".join(letters)


def read_fasta(path):
    records, name = [], None
    for line in open(path):
        line = line.strip()
        if line.startswith(">"):
            records.append([line[1:], ""])
        elif line:
            records[-1][1] += line
    return records


def mean_sd(values):
    first = values[0]
    mean = first + sum(v - first for v in values) / len(values)
    sd = (sum((v - mean) ** 2 for v in values) / (len(values) - 1)) ** 0.5
    return mean, sd


def null_sample(vellicor, query, target, count, window):
    optimal, vellicors = [], []
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "pair.fa")
        for seed in range(1, count + 1):
            with open(path, "w") as out:
                out.write(">q\n%s\n>s\n%s\n" % (query, permute(target, seed, window)))
            row = subprocess.run([vellicor, "-t", "1", path], check=True, capture_output=True,
                                 text=True).stdout.splitlines()[1].split()
            vellicors.append(float(row[1]))
            optimal.append(int(row[2]))
    return optimal, vellicors


def check(name, printed, computed, tolerance):
    if tolerance == 0:
        good = printed == "%g" % computed
    else:
        good = abs(float(printed) - computed) <= tolerance * abs(computed)
    print("%-28s golden %-10s independent %.6g  %s" % (name, printed, computed, "ok" if good else "DIFFERS"))
    return good


def main():
    vellicor, inputs, expected = sys.argv[1:4]
    (_, query), (_, target) = read_fasta(os.path.join(inputs, "globins.fa"))[:2]
    good = True

    # shuffles_text: -t 1 --shuffles 30, the text report's rows.
    rows = {line.split()[0]: line.split() for line in open(os.path.join(expected, "shuffles_text.out"))}
    optimal, vellicors = null_sample(vellicor, query, target, 30, 0)
    for label, sample, tolerance in (("opt_score", optimal, 0), ("vellicor", vellicors, 2e-5)):
        mean, sd = mean_sd(sample)
        good &= check("shuffles_text %s mean" % label, rows[label][2], mean, tolerance)
        good &= check("shuffles_text %s sd" % label, rows[label][3], sd, tolerance)

    # shuffles_window_json: --shuffles 20 --shuffle-window 30.
    pair = json.loads(open(os.path.join(expected, "shuffles_window_json.out")).read().splitlines()[1])
    optimal, vellicors = null_sample(vellicor, query, target, 20, 30)
    for label, sample, tolerance in (("opt_score", optimal, 0), ("vellicor", vellicors, 2e-5)):
        mean, sd = mean_sd(sample)
        good &= check("window %s mean" % label, repr(pair[label + "_mean"]), mean, tolerance if tolerance else 1e-12)
        good &= check("window %s sd" % label, repr(pair[label + "_sd"]), sd, tolerance if tolerance else 5e-6)
    sys.exit(0 if good else 1)


if __name__ == "__main__":
    main()
