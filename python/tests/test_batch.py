"""Many pairs: the rows of search and all_vs_all are the program's TSV rows
in its order, on any number of threads; to_pandas is the TSV read by pandas;
the posterior array sums as the program's files; Ctrl-C stops a long run."""
import json
import math
import os
import signal
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import vellicor
from conftest import cli_tsv, golden, run_program

FAMILY = os.path.join(os.path.dirname(golden("x")), "..", "..", "..", "examples", "globins.fa")
HEMOGLOBINS = golden("hemoglobins.fa")
DATABASE = os.path.join(os.path.dirname(FAMILY), "globins45.fa")

# (command-line words, keyword arguments of the module call)
RUNS = [
    (["-t", "1"], {}),
    (["-t", "0.5,2"], {"T": [0.5, 2]}),
    (["-k", "3", "--align"], {"mode": "kbest", "k": 3, "align": True}),
    (["--entropy"], {"mode": "entropy"}),
    (["--shuffle", "1"], {"mode": "shuffle"}),
    (["-t", "1", "--shuffles", "20", "--align"], {"shuffles": 20, "align": True}),
    (["-t", "1", "--word", "3"], {"word": 3}),
]


def same(value, text, column):
    expected = vellicor._cell(column, text)
    if isinstance(expected, float) and math.isnan(expected):
        return isinstance(value, float) and math.isnan(value)
    return value == expected and type(value) is type(expected)


def check_rows(results, columns, expected):
    assert results.columns == columns
    rows = list(results)
    assert len(rows) == len(expected)
    for row, want in zip(rows, expected):
        for column in columns:
            assert same(getattr(row, column), want[column], column), (column, row, want)


@pytest.mark.parametrize("case", range(len(RUNS)))
def test_search_rows_are_the_programs(program, case):
    words, arguments = RUNS[case]
    columns, expected = cli_tsv(program, *words, "--query", HEMOGLOBINS, "--target", FAMILY)
    check_rows(vellicor.search(HEMOGLOBINS, FAMILY, threads=3, **arguments), columns, expected)


@pytest.mark.parametrize("case", range(len(RUNS)))
def test_all_vs_all_rows_are_the_programs(program, case):
    words, arguments = RUNS[case]
    columns, expected = cli_tsv(program, *words, "--all-vs-all", "--self", FAMILY)
    check_rows(vellicor.all_vs_all(FAMILY, self=True, **arguments), columns, expected)


def test_shards_are_the_programs_and_cover_the_run(program):
    whole = list(vellicor.all_vs_all(FAMILY))
    pieces = []
    for index in (1, 2, 3):
        columns, expected = cli_tsv(program, "-t", "1", "--all-vs-all", "--shard", f"{index}/3", FAMILY)
        shard = vellicor.all_vs_all(FAMILY, shard=(index, 3))
        check_rows(shard, columns, expected)
        pieces.extend(shard)
    assert pieces == whole


def test_threads_give_the_same_rows_in_the_same_order():
    records = vellicor.read_fasta(FAMILY) * 3
    records = [(f"{name}_{k}", letters) for k, (name, letters) in enumerate(records)]
    one = list(vellicor.all_vs_all(records, threads=1))
    for threads in (2, 5, 16):
        assert list(vellicor.all_vs_all(records, threads=threads)) == one


def test_to_pandas_is_the_tsv_read_by_pandas(program, tmp_path):
    pandas = pytest.importorskip("pandas")
    for words, arguments in RUNS:
        out = tmp_path / "run.tsv"
        run_program(program, "--format", "tsv", "-q", "-o", out, *words, "--query", HEMOGLOBINS, "--target", FAMILY)
        expected = pandas.read_csv(out, sep="\t", dtype={"query": str, "target": str, "cigar": str},
                                   float_precision="round_trip", keep_default_na=False, na_values=["nan"])
        frame = vellicor.search(HEMOGLOBINS, FAMILY, **arguments).to_pandas()
        pandas.testing.assert_frame_equal(frame, expected, check_exact=True)


def test_evalue_and_max_hits_keep_the_best_rows_of_each_query():
    every = list(vellicor.search(HEMOGLOBINS, DATABASE, shuffles=20))
    kept = list(vellicor.search(HEMOGLOBINS, DATABASE, shuffles=20, evalue=1e-6, max_hits=2))
    assert kept and all(row.evalue <= 1e-6 for row in kept)
    for query in {row.query for row in every}:
        best = sorted((row for row in every if row.query == query and row.evalue <= 1e-6), key=lambda r: r.evalue)
        assert [row for row in kept if row.query == query] == best[:2]
    assert len(kept) == 2 * len({row.query for row in every})
    top = list(vellicor.search(HEMOGLOBINS, DATABASE, max_hits=1))
    assert [row.target for row in top] == [max((r for r in every if r.query == q), key=lambda r: r.vellicor).target
                                           for q in dict.fromkeys(row.query for row in every)]


def test_a_failed_pair_is_reported_and_the_others_go_on():
    records = [("a", "HEAGAWGHEE"), ("b", "PAWHEAE"), ("c", "W"), ("d", "WW")]
    failing = set()
    for i, (first, letters) in enumerate(records):
        for second, others in records[i + 1:]:
            try:
                vellicor.kbest(letters, others, 3)
            except ValueError as error:
                failing.add((first, second, str(error)))
    assert failing and len(failing) < 6
    with pytest.warns(RuntimeWarning, match="pair"):
        results = vellicor.all_vs_all(records, mode="kbest", k=3)
    assert set(results.errors) == failing
    rows = {(row.query, row.target) for row in results}
    assert len(rows) + len(failing) == 6 and not rows & {(q, t) for q, t, _ in failing}


def test_posterior_array_sums_as_the_programs_files(program, tmp_path):
    path = golden("globins.fa")
    table, summary = tmp_path / "posterior.tsv", tmp_path / "summary.json"
    run_program(program, "-t", "1.5", "--posterior", table, "--posterior-min", "0", "--posterior-summary", summary,
                path)
    a, b = vellicor.read_fasta(path)[:2]
    array = vellicor.posterior(a, b, T=1.5)
    assert array.shape == (len(a[1]), len(b[1])) and array.dtype == np.float64
    assert array.flags.c_contiguous
    written = json.loads(summary.read_text())
    fmt = vellicor.format_number
    assert fmt(array.sum(axis=1).sum()) == fmt(written["expected_aligned_pairs"])
    assert [fmt(x) for x in array.sum(axis=1)] == [fmt(x) for x in written["query_aligned"]]
    lines = table.read_text().splitlines()[1:]
    assert len(lines) == array.size
    for line in lines[:: max(1, len(lines) // 500)]:
        i, j, _, _, probability = line.split("\t")
        assert "%g" % array[int(i) - 1, int(j) - 1] == probability
    assert fmt(vellicor.temperature(a, b, T=1.5).vellicor) == fmt(written["vellicor"])


def test_ctrl_c_stops_a_long_search(tmp_path):
    script = textwrap.dedent("""
        import random, sys, vellicor
        rng = random.Random(1)
        records = ["".join(rng.choice("ARNDCQEGHILKMFPSTWYV") for _ in range(800)) for _ in range(300)]
        print("started", flush=True)
        try:
            vellicor.all_vs_all(records, threads=2, shuffles=20)
        except KeyboardInterrupt:
            print("interrupted", flush=True)
    """)
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True,
                             env=dict(os.environ))
    assert child.stdout.readline().strip() == "started"
    try:
        import time
        time.sleep(1.0)
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=120)
    finally:
        child.kill()
    assert out.strip() == "interrupted" and child.returncode == 0
