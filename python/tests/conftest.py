"""Shared by the module's tests: the built program, the golden inputs, and
the program's TSV for a command line, read as rows of text."""
import os
import subprocess

import pytest

SOURCE = os.environ.get("VELLICOR_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
GOLDEN_INPUT = os.path.join(SOURCE, "tests", "golden", "input")


def golden(name):
    return os.path.join(GOLDEN_INPUT, name)


@pytest.fixture(scope="session")
def program():
    path = os.environ.get("VELLICOR_PROGRAM")
    if not path or not os.access(path, os.X_OK):
        pytest.skip("VELLICOR_PROGRAM names no built program")
    return path


def run_program(program, *args, check=True):
    done = subprocess.run([program, *map(str, args)], capture_output=True, text=True)
    if check and done.returncode != 0:
        raise AssertionError(f"{args}: status {done.returncode}: {done.stderr}")
    return done


def cli_tsv(program, *args):
    """The rows of `vellicor --format tsv ARGS` as dicts of the printed cells."""
    lines = run_program(program, "--format", "tsv", "-q", *args).stdout.splitlines()
    columns = lines[0].split("\t")
    return columns, [dict(zip(columns, line.split("\t"))) for line in lines[1:]]
