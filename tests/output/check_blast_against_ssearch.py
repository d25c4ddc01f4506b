#!/usr/bin/env python3
"""blast6 against ssearch36 (a peer, as a black box) on the same pairs.

Usage: check_blast_against_ssearch.py VELLICOR FAMILY.fa SCRATCH_DIR

The first three records of FAMILY are searched against all of it, BLOSUM62
11/1, by both programs. Every pair must have the same optimal alignment's
coordinates (1-based, inclusive, in both). Where the two alignments are the
same (ssearch36's CIGAR, whose I and D are the reverse of ours, read with
them swapped), the counts must agree too: ssearch36's -m 8 "length" counts
the aligned pairs and its "gap opens" the gap columns, so they are our
length less gaps, and our gaps; mismatches are the same. Exit 77 (skipped)
without ssearch36.
"""
import os
import shutil
import subprocess
import sys

SKIP = 77


def main():
    vellicor, family, scratch = sys.argv[1:4]
    ssearch = shutil.which("ssearch36")
    if not ssearch:
        print("ssearch36 not installed: skipped")
        return SKIP
    os.makedirs(scratch, exist_ok=True)
    queries = os.path.join(scratch, "queries.fa")
    records = 0
    with open(family) as source, open(queries, "w") as out:
        for line in source:
            if line.startswith(">"):
                records += 1
            if records > 3:
                break
            out.write(line)
    ours = subprocess.run(
        [vellicor, "-t", "1", "-q", "--threads", "2", "--query", queries, "--target", family,
         "--format", "blast6", "--columns",
         "qseqid,sseqid,length,mismatch,gapopen,gaps,qstart,qend,sstart,send,cigar"],
        check=True, capture_output=True, text=True).stdout
    theirs = subprocess.run(
        [ssearch, "-q", "-m", "8CC", "-s", "BP62", "-f", "-11", "-g", "-1", "-b", "1000", "-d", "0",
         queries, family], check=True, capture_output=True, text=True).stdout
    rows = {}
    for line in ours.splitlines():
        cells = line.split("\t")
        rows[(cells[0], cells[1])] = cells
    swap = str.maketrans("ID", "DI")
    pairs = same = 0
    failures = []
    for line in theirs.splitlines():
        if line.startswith("#"):
            continue
        cells = line.split("\t")
        key = (cells[0], cells[1])
        if key not in rows:
            failures.append(f"{key}: no blast6 row")
            continue
        pairs += 1
        row = rows[key]
        if row[6:10] != cells[6:10]:
            failures.append(f"{key}: coordinates {row[6:10]} against ssearch36's {cells[6:10]}")
        if cells[12].translate(swap) != row[10]:
            continue  # another co-optimal alignment, or another alignment
        same += 1
        counts = [str(int(row[2]) - int(row[5])), row[3], row[5]]
        if counts != cells[3:6]:
            failures.append(f"{key}: counts {counts} against ssearch36's {cells[3:6]}")
    if pairs < 100 or same < pairs // 2:
        failures.append(f"only {pairs} pairs, {same} with the same alignment")
    for failure in failures:
        print(failure)
    print(f"{pairs} pairs, {same} with the same alignment")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
