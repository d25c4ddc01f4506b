"""The module's numbers against the program's: the same pairs and settings,
the module's values printed in the program's number format must be the
program's TSV cells, on the golden pairs and on random pairs."""
import gzip
import os
import random

import pytest

import vellicor
from conftest import cli_tsv, golden, run_program

fmt = vellicor.format_number

# (command-line words, module call on the pair (a, b)) -> result
CASES = [
    (["-t", "1"], lambda a, b: vellicor.temperature(a, b)),
    (["-t", "0.5", "-s", "pam250", "--open", "10", "--ext", "2"],
     lambda a, b: vellicor.temperature(a, b, T=0.5, matrix="pam250", open=10, ext=2)),
    (["-t", "0.3,1,7.5"], lambda a, b: vellicor.temperature(a, b, T=[0.3, 1, 7.5])),
    (["-t", "2", "--word", "4", "--minw", "2"], lambda a, b: vellicor.temperature(a, b, T=2, word=4, minw=2)),
    (["-t", "1", "--align"], lambda a, b: vellicor.temperature(a, b, align=True)),
    (["-k", "4", "--align"], lambda a, b: vellicor.kbest(a, b, 4, align=True)),
    (["-k", "7", "-s", "blosum45"], lambda a, b: vellicor.kbest(a, b, 7, matrix="blosum45")),
    (["--shuffle", "1.5"], lambda a, b: vellicor.shuffle(a, b, T=1.5)),
    (["--entropy"], lambda a, b: vellicor.entropy(a, b)),
    (["-t", "0.1234567891"], lambda a, b: vellicor.temperature(a, b, T=0.1234567891)),
    (["-t", "1", "--shuffles", "20"], None),  # significance, below
    (["-t", "0.7", "--shuffles", "25", "--shuffle-window", "10", "--database-size", "1000"], None),
]
GOLDEN_PAIRS = ["globins.fa", "hemoglobins.fa", "one_pair.fa", "lower.fa", "gap_runs_earn.fa",
                "no_positive_pair.fa", "few_pairs.fa", "gap_letter.fa", "exactly_60.fa", "unrelated.fa",
                "cwc_cc.fa", "no_spread.fa", "word_tie.fa", "same_composition.fa", "one_letter_query.fa"]

ALIGNMENT_COLUMNS = ["query_start", "query_end", "target_start", "target_end"]


def alignment_cells(alignment):
    return {**{c: str(getattr(alignment, c)) for c in ALIGNMENT_COLUMNS}, "identity": fmt(alignment.identity),
            "cigar": alignment.cigar}


def module_rows(words, call, a, b):
    """The module's result for the case as the TSV's cells (without the names)."""
    if call is None:  # significance: the words' settings by name
        value = {words[k]: words[k + 1] for k in range(0, len(words) - 1, 2)}
        T = float(value["-t"])
        size = float(value["--database-size"]) if "--database-size" in value else None
        result = vellicor.temperature(a, b, T=T)
        s = vellicor.significance(a, b, T=T, shuffles=int(value["--shuffles"]),
                                  window=int(value.get("--shuffle-window", 0)), database_size=size)
        cells = {"temperature": fmt(result.temperature), "vellicor": fmt(result.vellicor),
                 "opt_score": str(result.opt_score), "shuffles": str(s.shuffles)}
        for name, summary in (("vellicor", s.vellicor), ("opt_score", s.opt_score)):
            for field in ("mean", "sd", "z", "location", "scale", "p", "p_empirical"):
                cells[f"{name}_{field}"] = fmt(getattr(summary, field))
        if size is not None:
            cells["evalue"], cells["opt_score_evalue"] = fmt(s.vellicor.evalue), fmt(s.opt_score.evalue)
        else:
            assert s.vellicor.evalue is None
        return [cells]
    result = call(a, b)
    if isinstance(result, float):
        return [{"entropy_score": fmt(result)}]
    if isinstance(result, vellicor.KBestResult):
        rows, total = [], 0
        for rank, score in enumerate(result.scores):
            total += score
            row = {"rank": str(rank + 1), "score": str(score), "sum_of_kbest": str(total)}
            if result.alignments:
                row.update(alignment_cells(result.alignments[rank]))
            rows.append(row)
        assert result.sum == total
        return rows
    temperatures = [result.temperature] if isinstance(result.temperature, float) else list(result.temperature)
    vellicors = [result.vellicor] if isinstance(result.vellicor, float) else list(result.vellicor)
    rows = []
    for t, v in zip(temperatures, vellicors):
        row = {"temperature": fmt(t), "vellicor": fmt(v), "opt_score": str(result.opt_score)}
        if result.word_length is not None:
            row["word_length"] = str(result.word_length)
        if result.alignment is not None:
            row.update(alignment_cells(result.alignment))
        rows.append(row)
    return rows


def check_pair(program, path, words, call):
    """The module's cells are the program's; a pair the program refuses, the
    module refuses with the same message."""
    a, b = vellicor.read_fasta(path)[:2]
    done = run_program(program, "--format", "tsv", "-q", *words, path, check=False)
    if done.returncode != 0:
        with pytest.raises(ValueError) as raised:
            module_rows(words, call, a, b)
        message = str(raised.value).removeprefix("vellicor: ")
        assert done.stderr.strip().endswith(f"): {message}"), f"{words} on {path}"
        return
    _, expected = cli_tsv(program, *words, path)
    got = module_rows(words, call, a, b)
    want = [{k: v for k, v in row.items() if k in got[0]} for row in expected]
    assert got == want, f"{words} on {path}"
    assert set(expected[0]) - set(got[0]) == {"query", "target", "query_length", "target_length"}


@pytest.mark.parametrize("name", GOLDEN_PAIRS)
@pytest.mark.parametrize("case", range(len(CASES)))
def test_golden_pairs_print_as_the_program(program, name, case):
    words, call = CASES[case]
    check_pair(program, golden(name), words, call)


def random_protein(rng, length):
    return "".join(rng.choice("ARNDCQEGHILKMFPSTWYV") for _ in range(length))


@pytest.mark.parametrize("seed", range(6))
def test_random_pairs_print_as_the_program(program, tmp_path, seed):
    rng = random.Random(seed)
    a, b = random_protein(rng, rng.randint(1, 120)), random_protein(rng, rng.randint(1, 120))
    if seed % 2:  # related pairs too: a mutated copy
        b = "".join(c if rng.random() < 0.7 else random_protein(rng, 1) for c in a)
    path = tmp_path / "pair.fa"
    path.write_text(f">a\n{a}\n>b\n{b}\n")
    for words, call in CASES:
        check_pair(program, str(path), words, call)


def test_sequences_as_letters_records_and_paths_agree(tmp_path):
    path = golden("globins.fa")
    (first_id, first), (second_id, second) = vellicor.read_fasta(path)[:2]

    class SeqRecord:  # what Biopython's has of it: .seq and .id
        def __init__(self, id, seq):
            self.id, self.seq = id, seq

    packed = tmp_path / "second.fa.gz"
    with gzip.open(packed, "wt") as out:
        out.write(f">{second_id}\n{second}\n")
    expected = vellicor.temperature(first, second)
    for a, b in [(SeqRecord(first_id, first), SeqRecord(second_id, second)), (path, packed),
                 (first.lower(), os.fspath(packed)), (first, SeqRecord("x", " ".join(second)))]:
        assert vellicor.temperature(a, b) == expected


def test_matrices_by_name_file_dict_and_table_agree():
    a, b = [letters for _, letters in vellicor.read_fasta(golden("globins.fa"))[:2]]
    named = vellicor.Matrix.named("blosum62")
    letters = "ARNDCQEGHILKMFPSTWYVBZX"
    table = [[named.score(x, y) for y in letters] for x in letters]
    expected = vellicor.temperature(a, b)
    for matrix in ["blosum62", golden("blosum62.mat"), named,
                   {(x, y): table[i][j] for i, x in enumerate(letters) for j, y in enumerate(letters)},
                   {x: {y: table[i][j] for j, y in enumerate(letters)} for i, x in enumerate(letters)},
                   vellicor.matrix(table, letters)]:
        assert vellicor.temperature(a, b, matrix=matrix).vellicor == expected.vellicor
    changed = [row[:] for row in table]
    changed[0][0] += 3  # A-A
    assert vellicor.temperature("AAAA", "AAAA", matrix=vellicor.matrix(changed, letters)).opt_score == 4 * 7


def test_catalogue_and_version_are_the_programs(program):
    assert vellicor.catalogue() == run_program(program, "--list-matrices").stdout.split()
    assert vellicor.__version__ in run_program(program, "--version").stdout
