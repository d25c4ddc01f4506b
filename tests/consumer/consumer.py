"""The installed Python package, imported from the prefix: prints what the
C++ consumer prints (the version, then T, vellicor and optimal score of the
first two records). Usage: consumer.py FASTA PREFIX"""
import sys

import vellicor

fasta, prefix = sys.argv[1], sys.argv[2]
assert vellicor.__file__.startswith(prefix), vellicor.__file__
a, b = vellicor.read_fasta(fasta)[:2]
result = vellicor.temperature(a, b)
print(vellicor.__version__)
print(vellicor.format_number(result.temperature), vellicor.format_number(result.vellicor), result.opt_score,
      sep="\t")
