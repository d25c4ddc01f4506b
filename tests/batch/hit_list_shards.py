#!/usr/bin/env python3
"""A sorted, cut search run in shards gives the unsharded hit lists: the
shards split only between queries, so their rows concatenated (one header
kept) are the unsharded run's bytes, whatever the number of shards.

Usage: hit_list_shards.py VELLICOR FAMILY.fa
"""
import subprocess
import sys

vellicor, family = sys.argv[1:3]
failures = 0
for words in (["-t", "1", "--max-hits", "3"], ["-k", "2"], ["--entropy", "--max-hits", "2", "--sort", "none"]):
    base = [vellicor, *words, "--query", family, "--target", family, "-q"]
    whole = subprocess.run(base, capture_output=True, text=True, check=True).stdout
    for count in (2, 3, 7):
        parts = [subprocess.run(base + ["--shard", f"{k}/{count}"], capture_output=True, text=True,
                                check=True).stdout.splitlines(keepends=True) for k in range(1, count + 1)]
        merged = parts[0][0] + "".join(line for part in parts for line in part[1:])
        if merged != whole:
            print(f"{' '.join(words)} in {count} shards: not the unsharded hit lists")
            failures += 1
sys.exit(1 if failures else 0)
