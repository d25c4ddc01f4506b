"""Errors as Python exceptions with the program's messages: ValueError for
letters and option values, OSError for files, vellicor.RangeError for
values beyond the program's range; none ends the interpreter."""
import os
import subprocess
import sys
import textwrap

import pytest

import vellicor
from conftest import SOURCE, golden, run_program

FAMILY = os.path.join(SOURCE, "examples", "globins45.fa")

# (command-line words, input file, module call, exception class)
CASES = [
    (["-t", "1"], "invalid_letter.fa",
     lambda: vellicor.temperature(*vellicor_pair_letters("invalid_letter.fa")), ValueError),
    (["-k", "-3"], "globins.fa", lambda: vellicor.kbest("HEAGAWGHEE", "PAWHEAE", -3), ValueError),
    (["-t", "1", "--minw", "-1", "--word", "3"], "globins.fa",
     lambda: vellicor.temperature("HEAGAWGHEE", "PAWHEAE", word=3, minw=-1), ValueError),
    (["-t", "1", "-s", "no_such_matrix"], "globins.fa",
     lambda: vellicor.temperature("HEAGAWGHEE", "PAWHEAE", matrix="no_such_matrix"), ValueError),
    (["-t", "1", "-s", golden("missing_row.mat")], "globins.fa",
     lambda: vellicor.temperature("HEAGAWGHEE", "PAWHEAE", matrix=golden("missing_row.mat")), ValueError),
    (["-t", "1e-12"], "globins.fa", lambda: vellicor.temperature(*pair_of("globins.fa"), T=1e-12), vellicor.RangeError),
    (["-t", "1"], "corrupt.fa.gz", lambda: vellicor.temperature(golden("corrupt.fa.gz"), "AAA"), OSError),
]


def vellicor_pair_letters(name):
    """The letters of the two records, read as raw text (the reader would refuse them)."""
    text = open(golden(name)).read().split(">")[1:]
    return ["".join(record.split("\n", 1)[1].split()) for record in text[:2]]


def pair_of(name):
    return vellicor.read_fasta(golden(name))[:2]


@pytest.mark.parametrize("case", range(len(CASES)))
def test_errors_carry_the_programs_message(program, case):
    words, name, call, kind = CASES[case]
    done = run_program(program, *words, golden(name), check=False)
    assert done.returncode != 0
    with pytest.raises(kind) as raised:
        call()
    assert str(raised.value) == done.stderr.splitlines()[0]


def test_a_file_that_cannot_be_opened_is_an_oserror(program, tmp_path):
    missing = tmp_path / "missing.fa"
    done = run_program(program, "-t", "1", missing, check=False)
    with pytest.raises(OSError) as raised:
        vellicor.temperature(missing, "AAA")
    assert str(raised.value) == done.stderr.strip()
    with pytest.raises(OSError):
        vellicor.search(missing, "AAA")


def test_range_error_is_a_value_error():
    assert issubclass(vellicor.RangeError, ValueError)


def test_bad_arguments_of_the_python_side():
    with pytest.raises(TypeError):
        vellicor.temperature(42, "AAA")
    with pytest.raises(ValueError):
        vellicor.search("AAA", "AAA", threads=0)
    with pytest.raises(ValueError):
        vellicor.all_vs_all(["AAA", "CCC"], mode="fast")
    with pytest.raises(ValueError):
        vellicor.matrix([[1, 2], [3, 4]], "AB")  # the reader wants every amino acid
    with pytest.raises(TypeError):
        vellicor.matrix([[1]])
    with pytest.raises(ValueError):
        vellicor.search("AAA", "CCC", max_hits=0)
    with pytest.raises(ValueError):
        vellicor.search("AAA", "CCC", sort="score")


def test_a_record_without_letters_stops_a_batch_before_any_pair():
    with pytest.raises(ValueError) as raised:
        vellicor.all_vs_all(["AAAA", "", "CCCC"])
    assert str(raised.value) == "vellicor: record 2 (seq2): no letters"
    with pytest.raises(ValueError) as raised:
        vellicor.search("AAAA", [("a", "CCCC"), ("b", "CJC")])
    assert str(raised.value) == "vellicor: target record 2 (b): Invalid character 'J' in protein"
    with pytest.raises(ValueError, match="at least 2"):
        vellicor.all_vs_all(["AAAA"])


def test_threads_the_system_refuses_are_an_error_not_the_end(tmp_path):
    """At an address-space limit too low for the threads asked for, the run
    fails with an exception and the interpreter goes on."""
    script = textwrap.dedent("""
        import resource, vellicor
        records = vellicor.read_fasta(sys.argv[1])
        resource.setrlimit(resource.RLIMIT_AS, (1 << 31, 1 << 31))
        try:
            vellicor.all_vs_all(records, threads=900)
            print("ran")
        except (RuntimeError, MemoryError) as error:
            print("refused")
        print("alive")
    """).replace("import resource", "import resource, sys")
    done = subprocess.run([sys.executable, "-c", script, FAMILY], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() in (["refused", "alive"], ["ran", "alive"])
