#!/usr/bin/env python3
"""Search a query against a database and look at the top hit's posteriors.

A notebook in plain Python: run it whole, or cell by cell (the "# %%" marks)
in an editor that knows them. Usage:

    search_and_plot.py [QUERY_FASTA [DATABASE_FASTA [PICTURE]]]

The defaults search horse myoglobin (the first record of examples/globins.fa)
against examples/globins45.fa and draw the map into top_hit_posterior.png,
when matplotlib is installed (else the script says so and draws nothing).
"""
# %% The inputs
import os
import sys

import vellicor

here = os.path.dirname(os.path.abspath(__file__))
query_file = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "globins.fa")
database_file = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "globins45.fa")
picture = sys.argv[3] if len(sys.argv) > 3 else "top_hit_posterior.png"

query = vellicor.read_fasta(query_file)[0]
database = dict(vellicor.read_fasta(database_file))

# %% The search: the query against every record, the best five rows
hits = vellicor.search([query], database_file, T=1.0, max_hits=5)
for row in hits:
    print(f"{row.target:<12} vellicor {row.vellicor:>9}  optimal score {row.opt_score:>5}")

# %% The top hit that is not the query itself, and its posteriors
top = next(row for row in hits if row.target != query[0])
target = (top.target, database[top.target])
posterior = vellicor.posterior(query, target, T=1.0)
alignment = vellicor.align(query, target)
print(f"top hit {top.target}: {posterior.shape[0]} x {posterior.shape[1]} posteriors, "
      f"{vellicor.format_number(posterior.sum())} aligned pairs expected; "
      f"optimal alignment {alignment.cigar}")

# %% The picture: the posterior map with the optimal alignment over it
try:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    print("matplotlib is not installed: no picture")
    sys.exit(0)

figure, axes = plt.subplots(figsize=(6, 6))
image = axes.imshow(posterior, cmap="Greys", vmin=0, vmax=1, origin="upper", interpolation="nearest")
pairs = [(i, j) for i, j in alignment.columns if i >= 0 and j >= 0]
axes.plot([j for _, j in pairs], [i for i, _ in pairs], color="tab:red", linewidth=0.6, label="optimal alignment")
axes.set_xlabel(f"{top.target} residue")
axes.set_ylabel(f"{query[0]} residue")
axes.set_title(f"P(aligned) at T = 1, {query[0]} / {top.target}")
axes.legend(loc="lower left")
figure.colorbar(image, ax=axes, fraction=0.046)
figure.savefig(picture, dpi=120, bbox_inches="tight")
print(f"wrote {picture}")
